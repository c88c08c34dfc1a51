// A PDF file's structure, read the way PDF readers find it: from the last
// startxref along the /Prev chain of cross-reference sections (classic tables
// and cross-reference streams), to objects where they stand or inside object
// streams. The file comes from outside: its end is read at once, and before it
// only what is asked for, through positioned reads, with every count, depth and
// size bounded.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "pdfread/PdfSyntax.h"
#include "platform/FileStream.h"

namespace fm {

// The bytes at the end of a file a PdfDocument reads at once: the startxref,
// the newest revision's cross-reference and the objects an incremental update
// appended (a signature with its contents among them) are parsed from there.
inline constexpr std::size_t kPdfTailBytes = 32 << 10;

// Random access to the bytes of a file.
class PdfSource {
 public:
  virtual ~PdfSource() = default;
  virtual std::uint64_t Size() const = 0;
  // Up to count bytes at offset, fewer only at the end. Raises EReadError.
  virtual std::size_t ReadAt(std::uint64_t offset, void* buffer, std::size_t count) = 0;
};

// An open file, read up to the size it had when it was opened.
class FilePdfSource final : public PdfSource {
 public:
  explicit FilePdfSource(TFileStream& file) : file_(file) {}
  std::uint64_t Size() const override { return file_.Size(); }
  std::size_t ReadAt(std::uint64_t offset, void* buffer, std::size_t count) override;

 private:
  TFileStream& file_;
};

// Bytes in memory.
class MemoryPdfSource final : public PdfSource {
 public:
  explicit MemoryPdfSource(std::string_view bytes) : bytes_(bytes) {}
  std::uint64_t Size() const override { return bytes_.size(); }
  std::size_t ReadAt(std::uint64_t offset, void* buffer, std::size_t count) override;

 private:
  std::string_view bytes_;
};

// A structure that cannot be followed: the text says where.
class PdfStructureError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A dictionary with the bytes its entries point into.
struct PdfDict {
  std::shared_ptr<const std::string> text;
  std::vector<PdfEntry> entries;
  // Offset in the file of text's first byte; empty for an object stored in a
  // compressed object stream (its bytes are not the file's).
  std::optional<std::uint64_t> at;
  std::size_t end = 0;  // where in text the dictionary ends (after ">>")

  std::optional<std::string_view> Get(std::string_view key) const {
    return PdfLookup(entries, key);
  }
  // Where a value of this dictionary stands in the file.
  std::optional<std::uint64_t> OffsetOf(std::string_view value) const;
};

class PdfDocument {
 public:
  // Reads the cross-reference sections and trailers. Raises PdfStructureError
  // when there is no startxref near the end or a section cannot be read.
  explicit PdfDocument(PdfSource& source);

  PdfSource& Source() { return source_; }

  // Revisions, newest first: 0 is the document a reader shows, each further
  // one the state an earlier /Prev section describes.
  std::size_t Revisions() const { return sections_.size(); }
  const PdfDict& Trailer(std::size_t revision) const { return sections_[revision].trailer; }

  // The dictionary of object ref as revision sees it; empty when the object is
  // free, missing, or holds something other than a dictionary. Raises
  // PdfStructureError when the cross-reference points at anything else.
  std::optional<PdfDict> Object(PdfRef ref, std::size_t revision = 0);

  // A dictionary value of from: a direct one, or the object a reference names.
  std::optional<PdfDict> Resolve(const PdfDict& from, std::string_view value,
                                 std::size_t revision = 0);

  // The data of stream dict (an object of the file, not of an object stream),
  // inflated when it is FlateDecode'd, at most max_bytes of it. Raises
  // PdfStructureError when it cannot be read, is compressed otherwise, or is
  // longer.
  std::string Stream(const PdfDict& dict, std::size_t max_bytes, std::size_t revision = 0);

  // Every object some section of the file lists as in use, once for each place
  // it stands, with the revision that lists it.
  std::vector<std::pair<PdfRef, std::size_t>> ObjectsInUse() const;

 private:
  struct Entry {
    enum Kind : unsigned char { kFree, kAt, kInStream } kind = kFree;
    std::uint64_t offset = 0;  // kAt: in the file; kInStream: the stream's number
    std::uint32_t index = 0;   // kAt: the generation; kInStream: the place in the stream
  };
  struct Section {
    std::map<std::uint32_t, Entry> entries;
    PdfDict trailer;
  };
  struct ObjectStream {
    std::shared_ptr<const std::string> text;
    std::vector<std::pair<std::uint32_t, std::size_t>> objects;  // number, where in text
  };

  std::string Read(std::uint64_t offset, std::size_t count);
  std::optional<Entry> Find(std::uint32_t number, std::size_t revision) const;
  // "N G obj" at offset, and the value after it: parsed with a growing window.
  PdfDict ReadObjectAt(std::uint64_t offset, PdfRef ref, bool* is_dict);
  std::string StreamData(const PdfDict& dict, std::size_t revision,
                         std::uint64_t max_bytes = ~std::uint64_t{0});
  const ObjectStream& LoadObjectStream(std::uint32_t number, std::size_t revision);
  void ReadSection(std::uint64_t offset, Section* section);
  void ReadXrefStream(std::uint64_t offset, Section* section);

  PdfSource& source_;
  // The last kPdfTailBytes of the file, read once; objects there are parsed
  // in place.
  std::shared_ptr<const std::string> tail_;
  std::uint64_t tail_at_ = 0;
  std::vector<Section> sections_;
  std::map<std::uint32_t, ObjectStream> object_streams_;
  std::uint64_t inflated_ = 0;  // bytes decompressed so far, bounded
  // The last few dictionaries read from the file, newest last: a check asks
  // for the same objects (catalog, form, signature) as it goes.
  struct Recent {
    std::uint64_t offset;
    PdfRef ref;
    PdfDict dict;
  };
  std::vector<Recent> recent_;
};

}  // namespace fm
