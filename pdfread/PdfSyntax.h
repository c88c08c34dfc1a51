// A small, bounded reader of PDF syntax, shared by the report's validation and
// its signature: dictionaries, names, strings, dates and classic cross-reference
// tables. It reads only inside the bytes it is given, limits nesting, and says
// "no" to anything else.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace fm {

// One entry of a dictionary: the key with its slash and the value, both as
// written (a name may hide letters as #xx: compare through PdfNameIs).
struct PdfEntry {
  std::string_view key;
  std::string_view value;
};

// Entries of a dictionary, in order, wherever they are stored.
class PdfEntries {
 public:
  PdfEntries() = default;
  PdfEntries(const PdfEntry* first, std::size_t count) : first_(first), count_(count) {}
  const PdfEntry* begin() const { return first_; }
  const PdfEntry* end() const { return first_ + count_; }
  std::size_t size() const { return count_; }
  bool empty() const { return count_ == 0; }
  const PdfEntry& operator[](std::size_t i) const { return first_[i]; }

 private:
  const PdfEntry* first_ = nullptr;
  std::size_t count_ = 0;
};

// An indirect reference "N G R".
struct PdfRef {
  std::uint32_t number = 0;
  std::uint32_t generation = 0;
  bool operator==(const PdfRef&) const = default;
};

// Deepest nesting of arrays and dictionaries the reader follows.
inline constexpr int kPdfMaxDepth = 32;

// Skips white space and comments from pos; returns the new position.
std::size_t SkipPdfSpace(std::string_view text, std::size_t pos);

// The next regular token from pos (after white space: a number, a keyword),
// empty at a delimiter; pos moves past it.
std::string_view NextPdfToken(std::string_view text, std::size_t& pos);

// ParsePdfUnsigned(NextPdfToken(text, pos)) in one pass over the digits, into
// *value; false where that is empty. pos moves past the token either way.
bool NextPdfUnsigned(std::string_view text, std::size_t& pos, std::uint64_t* value);

// The end (one past) of the object that starts at pos (after white space):
// a number, name, keyword, literal or hex string, array or dictionary.
// Empty when it is malformed, too deep or runs past the text.
std::optional<std::size_t> PdfObjectEnd(std::string_view text, std::size_t pos);

// The entries of the dictionary that starts at pos (after white space), and
// where it ends in *end. A value "N G R" is one value.
std::optional<std::vector<PdfEntry>> ParsePdfDict(std::string_view text, std::size_t pos,
                                                  std::size_t* end = nullptr);

// The same into entries (cleared first; its room is kept for the next): a
// reader of many dictionaries allocates once. False where ParsePdfDict is empty.
bool ParsePdfDictInto(std::string_view text, std::size_t pos, std::vector<PdfEntry>& entries,
                      std::size_t* end = nullptr);

// The value of key (a name as it reads, "/ByteRange") in entries, if present
// once; a key written twice (also "/Byte#52ange" beside "/ByteRange") is
// ambiguous and counts as missing.
std::optional<std::string_view> PdfLookup(const std::vector<PdfEntry>& entries,
                                          std::string_view key);
std::optional<std::string_view> PdfLookup(PdfEntries entries, std::string_view key);

// Whether a name as written ("/Byte#52ange") is name ("/ByteRange") once its
// #xx escapes are decoded.
bool PdfNameIs(std::string_view written, std::string_view name);

// Pairs of hexadecimal digits with nothing between them, decoded; empty when
// anything else stands there or a digit is left over.
std::optional<std::vector<unsigned char>> DecodeHexPairs(std::string_view digits);

// A literal "(...)" or hexadecimal "<...>" string as written, decoded (escapes,
// line ends, nested parentheses), at most limit bytes kept; empty when value is
// no complete string.
std::optional<std::string> DecodePdfString(std::string_view value, std::size_t limit = 1 << 16);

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
struct PdfXrefRow {
  std::uint32_t number = 0;
  std::uint64_t offset = 0;
  std::uint32_t generation = 0;
  bool in_use = false;
};
struct PdfXrefSection {
  std::vector<std::pair<std::uint32_t, std::uint64_t>> offsets;  // number, offset (generation 0)
  std::vector<PdfXrefRow> rows;                                  // every row, free ones too
  std::vector<PdfEntry> trailer;
  std::size_t trailer_at = 0;  // where the trailer's dictionary begins in the text
  std::optional<std::uint64_t> Find(std::uint32_t number) const;
};
// A section whose subsections claim more than most_rows rows, each of which
// the text could hold, is not read further: *too_many says so.
std::optional<PdfXrefSection> ReadPdfXref(std::string_view text, std::uint64_t offset,
                                          std::size_t most_rows = SIZE_MAX,
                                          bool* too_many = nullptr);

// A PDF date "D:YYYYMMDDHHmmSS" with an optional zone "Z", "+HH'mm'" or
// "-HH'mm'" (everything after the year may be left out; "D:" too), decoded from
// its string, as a Unix time. A date without a zone counts as UTC, as this
// program writes it.
std::optional<std::int64_t> ParsePdfDate(std::string_view text);

// Time as a PDF date in UTC: "D:YYYYMMDDHHmmSSZ".
std::string PdfDateUtc(std::int64_t when);

// The number after the last "startxref" in the last 1024 bytes of text.
std::optional<std::uint64_t> FindPdfStartXref(std::string_view text);

}  // namespace fm
