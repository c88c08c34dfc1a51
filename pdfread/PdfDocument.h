// A PDF file's structure, read the way PDF readers find it: from the last
// startxref along the /Prev chain of cross-reference sections (classic tables
// and cross-reference streams), to objects where they stand or inside object
// streams. The file comes from outside: its end is read at once, and before it
// only what is asked for, through positioned reads, with every count, depth and
// size bounded.
#pragma once

#include <compare>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "pdfread/PdfPlaceTable.h"
#include "pdfread/PdfSyntax.h"
#include "platform/FileStream.h"
#include "platform/Reason.h"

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

// A structure that cannot be followed: the reason says where (what() is its
// English words).
class PdfStructureError : public std::runtime_error {
 public:
  explicit PdfStructureError(Reason why)
      : std::runtime_error(why.English()), why_(std::move(why)) {}
  // English words of a reason with no key yet.
  explicit PdfStructureError(const std::string& what) : PdfStructureError(Reason::Unworded(what)) {}
  const Reason& Why() const { return why_; }

 private:
  Reason why_;
};

// A dictionary with the bytes its entries point into. Copies share both: a
// dictionary asked for again costs no second parse and no copy of its entries.
struct PdfDict {
  std::shared_ptr<const std::string> text;
  std::shared_ptr<const PdfEntries> entries;
  // Offset in the file of text's first byte; empty for an object stored in a
  // compressed object stream (its bytes are not the file's).
  std::optional<std::uint64_t> at;
  std::size_t end = 0;  // where in text the dictionary ends (after ">>")

  std::optional<std::string_view> Get(std::string_view key) const {
    return entries ? PdfLookup(*entries, key) : std::nullopt;
  }
  // Where a value of this dictionary stands in the file.
  std::optional<std::uint64_t> OffsetOf(std::string_view value) const;
};

// Where an object stands: its place in the file or in an object stream, the
// same for every revision that lists it there.
struct PdfPlace {
  std::uint64_t offset = 0;  // in the file, or the object stream's number
  std::uint32_t index = 0;   // the generation, or the place in the stream
  bool in_stream = false;
  auto operator<=>(const PdfPlace&) const = default;
};

struct PdfPlaceHash {
  std::size_t operator()(const PdfPlace& place) const {
    return std::hash<std::uint64_t>()(place.offset * 0x9E3779B97F4A7C15u ^ place.index ^
                                      (place.in_stream ? 1u << 31 : 0));
  }
};

// What reading one file may cost, whatever it holds. A report this program
// writes or signs stays far inside every bound; a file made to exhaust the
// reader stops at one of them with a PdfStructureError that names it.
//
// Cross-reference sections followed along /Prev: far more than any document's
// revisions (a report has one, each signature adds one).
inline constexpr std::size_t kPdfMaxSections = 64;
// Rows all sections together may list (free ones too), and objects all object
// streams together may hold, counted as rows: one for every kPdfBytesPerRow
// bytes of the file and kPdfSpareRows more. A report holds about 25 objects
// in 100 KB, one for every 4 KB (a signature adds five, a long-term update
// about a dozen in its 40 KB); the spare rows leave a small file room for
// ten times that, and for numbers it freed. Every object costs the check a
// lookup whatever its size, so a file of many tiny ones would cost far more
// than reading it: the spare rows are as few as keep any such file within
// twice a genuine report's time. A /Size, /Index or /N beyond this is refused
// before anything is inflated.
inline constexpr std::uint64_t kPdfBytesPerRow = 1024;
inline constexpr std::uint64_t kPdfSpareRows = 256;
// And never more than this, whatever the file's size (12 MiB of rows kept).
inline constexpr std::uint64_t kPdfMaxRows = 1 << 19;
// Bytes all cross-reference and object streams together may inflate to:
// kPdfInflatePerByte for every byte of the file and kPdfSpareInflate more,
// and never more than kPdfMaxInflated (object streams are kept inflated).
// Only those streams are inflated, never a page's, and they are a small part
// of any file.
inline constexpr std::uint64_t kPdfInflatePerByte = 1;
inline constexpr std::uint64_t kPdfSpareInflate = 256 << 10;
inline constexpr std::uint64_t kPdfMaxInflated = 24 << 20;
// Bytes the reader may read and parse for objects' dictionaries, all together:
// kPdfParsePerByte for every byte of the file and kPdfSpareParse more (each
// byte of the file and of what its streams inflate to, once); each object
// looked up counts kPdfLookupBytes at least. Each object is parsed once and
// kept; only objects that overlap, or more than fit in kPdfMaxKeptBytes, cost
// more.
inline constexpr std::uint64_t kPdfParsePerByte = 2;
inline constexpr std::uint64_t kPdfLookupBytes = 64;
inline constexpr std::uint64_t kPdfSpareParse = 256 << 10;
// Bytes of parsed dictionaries kept for the objects asked for again.
inline constexpr std::uint64_t kPdfMaxKeptBytes = 16 << 20;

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

  // Where object ref stands as revision sees it; empty when it is free or
  // missing.
  std::optional<PdfPlace> Place(PdfRef ref, std::size_t revision = 0) const;

  // The data of stream dict (an object of the file, not of an object stream),
  // inflated when it is FlateDecode'd, at most max_bytes of it. Raises
  // PdfStructureError when it cannot be read, is compressed otherwise, or is
  // longer.
  std::string Stream(const PdfDict& dict, std::size_t max_bytes, std::size_t revision = 0);

  // Rows of all sections that list an object in use (the objects, counted
  // once for each section that lists them): what a walk may visit at most.
  std::size_t RowsInUse() const { return rows_in_use_; }

  // Every object some section of the file lists as in use, once for each place
  // it stands, with the revision that lists it.
  std::vector<std::pair<PdfRef, std::size_t>> ObjectsInUse() const;
  // The dictionary of each of those in that order (Object(ref, revision),
  // those that are none left out) until visit returns false; false then.
  // Raises what Object raises. A dictionary already read is not copied.
  bool VisitObjectsInUse(const std::function<bool(const PdfDict&)>& visit);

  // What revision's own cross-reference section lists, and how it is stored:
  // what an update after a signature changed is judged from its rows alone.
  struct SectionRows {
    std::uint64_t offset = 0;  // where the section starts (its startxref)
    bool table = false;        // a classic table (else a cross-reference stream)
    // The rows in use, by number (generation 0 for those in object streams).
    std::vector<std::pair<PdfRef, PdfPlace>> in_use;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> free;  // first, last
  };
  SectionRows Rows(std::size_t revision) const;

 private:
  struct Entry {
    enum Kind : unsigned char { kFree, kAt, kInStream } kind = kFree;
    std::uint64_t offset = 0;  // kAt: in the file; kInStream: the stream's number
    std::uint32_t index = 0;   // kAt: the generation; kInStream: the place in the stream
    // Where in kept_dicts_ the object this row names is, plus one (0: not yet):
    // a dictionary asked for again is found without a look-up by place.
    mutable std::uint32_t kept = 0;
  };
  // The rows of one section: those in use, found by number (the first row of
  // a number wins) through direct or, where numbers are sparse, sorted by
  // number; free ones as ranges of numbers, so that a section of empty rows
  // costs nothing however many it claims.
  struct Section {
    std::vector<std::pair<std::uint32_t, Entry>> entries;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> free;  // first, last
    // Where numbers in use are dense (as writers number them), the place in
    // entries of number first + i is direct[i] - 1 (0: not in use here).
    std::uint32_t first = 0;
    std::vector<std::uint32_t> direct;
    PdfDict trailer;
    std::uint64_t offset = 0;
    bool table = false;
    void Add(std::uint32_t number, const Entry& entry);
    void Finish();
  };
  struct ObjectStream {
    std::shared_ptr<const std::string> text;
    std::vector<std::pair<std::uint32_t, std::size_t>> objects;  // number, where in text
  };

  std::string Read(std::uint64_t offset, std::size_t count);
  std::shared_ptr<const std::string> Block(std::uint64_t number);
  // The row revision finds for number; nullptr when it is free or missing.
  const Entry* Find(std::uint32_t number, std::size_t revision) const;
  // Counts rows against the file's bound; raises when it is passed.
  void TakeRows(std::uint64_t rows);
  // Counts bytes read or parsed for objects against the file's bound.
  void TakeParse(std::uint64_t bytes);
  // "N G obj" at offset, and the value after it: parsed with a growing window.
  // With entries, a dictionary's entries are left there, not in the result.
  PdfDict ReadObjectAt(std::uint64_t offset, PdfRef ref, bool* is_dict,
                       std::vector<PdfEntry>* entries = nullptr);
  // The stream's data, decoded; at most most bytes of it.
  std::string StreamData(const PdfDict& dict, std::size_t revision,
                         std::uint64_t most = std::uint64_t{24} << 20);
  const ObjectStream& LoadObjectStream(std::uint32_t number, std::size_t revision);
  void ReadSection(std::uint64_t offset, Section* section);
  void ReadXrefStream(std::uint64_t offset, Section* section);

  // The entries of the dictionaries kept_ holds, side by side in chunks that
  // live as long as any of them is used: one allocation for many.
  class EntryStore {
   public:
    const PdfEntries* Keep(const std::vector<PdfEntry>& entries);

   private:
    std::vector<std::unique_ptr<PdfEntry[]>> chunks_;
    std::size_t used_ = 0, room_ = 0;  // of the last chunk
    std::deque<PdfEntries> lists_;
  };
  std::shared_ptr<const PdfEntries> KeepEntries(const std::vector<PdfEntry>& entries);

  PdfSource& source_;
  std::shared_ptr<EntryStore> store_ = std::make_shared<EntryStore>();
  std::vector<PdfEntry> scratch_;  // where an object's entries are parsed first
  // The last kPdfTailBytes of the file, read once; objects there are parsed
  // in place.
  std::shared_ptr<const std::string> tail_;
  std::uint64_t tail_at_ = 0;
  // The last few blocks read before the tail: small objects side by side cost
  // one read of the file, not one each.
  std::vector<std::pair<std::uint64_t, std::shared_ptr<const std::string>>> blocks_;
  std::vector<Section> sections_;
  std::map<std::uint32_t, ObjectStream> object_streams_;
  // What the file may still cost (see kPdfBytesPerRow and the rest).
  std::uint64_t rows_left_ = 0;
  std::size_t rows_in_use_ = 0;
  std::uint64_t inflate_left_ = 0;
  std::uint64_t parse_left_ = 0;
  std::uint64_t kept_bytes_ = 0;
  PdfFlatSet<const std::string*, std::hash<const std::string*>> kept_texts_;  // those kept_ counts
  // Dictionaries already parsed, by where they stand and the reference they
  // were read for: a check asks for the same objects (catalog, form, fields)
  // in every revision, and a field may name the same kid many times.
  struct KeptKey {
    PdfPlace place;
    std::uint64_t ref;  // number << 32 | generation
    bool operator==(const KeptKey&) const = default;
  };
  struct KeptHash {
    std::size_t operator()(const KeptKey& key) const {
      return PdfPlaceHash()(key.place) ^ std::hash<std::uint64_t>()(key.ref);
    }
  };
  PdfFlatMap<KeptKey, std::uint32_t, KeptHash> kept_;  // where in kept_dicts_
  std::vector<std::optional<PdfDict>> kept_dicts_;
};

}  // namespace fm
