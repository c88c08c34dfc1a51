// A small, bounded reader of PDF syntax: enough to find objects through a
// classic cross-reference table and to take dictionaries apart. It reads only
// inside the bytes it is given, limits nesting, and says "no" to anything else.
#pragma once

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace fm {

// One entry of a dictionary: the key with its slash, the value as written.
struct PdfEntry {
  std::string_view key;
  std::string_view value;
};

// An indirect reference "N G R".
struct PdfRef {
  std::uint32_t number = 0;
  std::uint32_t generation = 0;
};

// Deepest nesting of arrays and dictionaries the reader follows.
inline constexpr int kPdfMaxDepth = 32;

// Skips white space and comments from pos; returns the new position.
std::size_t SkipPdfSpace(std::string_view text, std::size_t pos);

// The end (one past) of the object that starts at pos (after white space):
// a number, name, keyword, literal or hex string, array or dictionary.
// Empty when it is malformed, too deep or runs past the text.
std::optional<std::size_t> PdfObjectEnd(std::string_view text, std::size_t pos);

// The entries of the dictionary that starts at pos (after white space), and
// where it ends in *end. A value "N G R" is one value.
std::optional<std::vector<PdfEntry>> ParsePdfDict(std::string_view text, std::size_t pos,
                                                  std::size_t* end = nullptr);

// The value of key in entries, if present.
std::optional<std::string_view> PdfLookup(const std::vector<PdfEntry>& entries,
                                          std::string_view key);

// A non-negative integer that fits 63 bits, written as the whole of text
// (after trimming white space).
std::optional<std::uint64_t> ParsePdfUnsigned(std::string_view text);

// "N G R" as the whole of text.
std::optional<PdfRef> ParsePdfRef(std::string_view text);

// The references in an array value "[ N G R ... ]" (only references).
std::optional<std::vector<PdfRef>> ParsePdfRefArray(std::string_view text);

// The dictionary of object ref, written at offset as "N G obj << ... >>".
std::optional<std::vector<PdfEntry>> ReadPdfObjectDict(std::string_view text, std::uint64_t offset,
                                                       PdfRef ref);

// The classic cross-reference section at offset: the offset of each object in
// use, and the trailer dictionary that follows it.
struct PdfXrefSection {
  std::vector<std::pair<std::uint32_t, std::uint64_t>> offsets;  // number, offset
  std::vector<PdfEntry> trailer;
  std::optional<std::uint64_t> Find(std::uint32_t number) const;
};
std::optional<PdfXrefSection> ReadPdfXref(std::string_view text, std::uint64_t offset);

// A PDF date "(D:YYYYMMDDHHmmSS[Z|+HH'mm'|-HH'mm'])", as written in a
// dictionary, as Unix time, and as "YYYY-MM-DD HH:MM:SS UTC" in *text.
std::optional<std::time_t> ParsePdfDate(std::string_view value, std::string* text);

// Time as a PDF date in UTC: "D:YYYYMMDDHHmmSSZ".
std::string PdfDateUtc(std::time_t when);

// The number after the last "startxref" in the last 1024 bytes of text.
std::optional<std::uint64_t> FindPdfStartXref(std::string_view text);

}  // namespace fm
