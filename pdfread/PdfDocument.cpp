// Following a PDF's cross-reference chain with positioned reads; every piece
// read is bounded, and a structure that cannot be followed says where.
#include "pdfread/PdfDocument.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <set>

namespace fm {
namespace {

// Bytes an object's dictionary may take before the reader gives up on it: a
// signature's, with at most 128 KiB of digits, is the largest a report holds.
constexpr std::size_t kMaxObjectBytes = 256 << 10;
// Bytes one stream may hold, and all streams of a file may inflate to (only
// cross-reference and object streams are read).
constexpr std::size_t kMaxStreamBytes = 24 << 20;
constexpr std::uint64_t kMaxInflated = kPdfMaxInflated;
// Bytes a classic table with its trailer may take: kPdfMaxRows rows of 20.
constexpr std::size_t kMaxTableBytes = 16 << 20;
// Objects one object stream may hold.
constexpr std::uint64_t kMaxStreamObjects = 1 << 20;
// Reads before the tail go through blocks of this size, a few of them kept.
constexpr std::size_t kBlockBytes = 64 << 10;
constexpr std::size_t kBlocksKept = 4;

[[noreturn]] void Broken(std::string_view key, std::vector<Reason> args = {}) {
  throw PdfStructureError(Reason::Of(key, std::move(args)));
}

// Entries that own their storage, for a dictionary the cache does not keep.
std::shared_ptr<const PdfEntries> OwnEntries(std::vector<PdfEntry> entries) {
  struct Owned {
    std::vector<PdfEntry> storage;
    PdfEntries list;
  };
  auto owned = std::make_shared<Owned>();
  owned->storage = std::move(entries);
  owned->list = PdfEntries(owned->storage.data(), owned->storage.size());
  return {owned, &owned->list};
}

Reason ObjectName(PdfRef ref) {
  return Reason::Of("pdf.object", {Reason::Value(std::to_string(ref.number)),
                                   Reason::Value(std::to_string(ref.generation))});
}

// The numbers of an array value "[1 2 3]".
std::optional<std::vector<std::uint64_t>> Numbers(std::string_view value, std::size_t most) {
  std::size_t pos = SkipPdfSpace(value, 0);
  if (pos >= value.size() || value[pos] != '[') return std::nullopt;
  ++pos;
  std::vector<std::uint64_t> numbers;
  for (;;) {
    pos = SkipPdfSpace(value, pos);
    if (pos < value.size() && value[pos] == ']') return numbers;
    const auto number = ParsePdfUnsigned(NextPdfToken(value, pos));
    if (!number || numbers.size() == most) return std::nullopt;
    numbers.push_back(*number);
  }
}

// The PNG predictors of a FlateDecode stream's /DecodeParms (the kind
// cross-reference streams use): each row starts with its filter type.
std::string Unpredict(const std::string& data, std::size_t columns) {
  if (columns == 0 || columns > 1 << 16) Broken("pdf.predictor");
  std::string out;
  std::vector<unsigned char> previous(columns, 0), row(columns);
  for (std::size_t at = 0; at + columns + 1 <= data.size(); at += columns + 1) {
    const auto type = static_cast<unsigned char>(data[at]);
    for (std::size_t i = 0; i < columns; ++i) {
      const auto raw = static_cast<unsigned char>(data[at + 1 + i]);
      const int left = i > 0 ? row[i - 1] : 0, up = previous[i],
                up_left = i > 0 ? previous[i - 1] : 0;
      int add = 0;
      switch (type) {
        case 0:
          break;
        case 1:
          add = left;
          break;
        case 2:
          add = up;
          break;
        case 3:
          add = (left + up) / 2;
          break;
        case 4: {
          const int p = left + up - up_left;
          const int pa = std::abs(p - left), pb = std::abs(p - up), pc = std::abs(p - up_left);
          add = pa <= pb && pa <= pc ? left : pb <= pc ? up : up_left;
          break;
        }
        default:
          Broken("pdf.predictor");
      }
      row[i] = static_cast<unsigned char>(raw + add);
    }
    out.append(reinterpret_cast<const char*>(row.data()), columns);
    previous = row;
  }
  return out;
}

// At most want bytes of the stream (all of it when it is shorter); raises
// too_much when it holds more than limit and want is larger still.
std::string Inflate(const std::string& data, std::uint64_t want, std::uint64_t limit,
                    const char* too_much) {
  z_stream z{};
  if (inflateInit(&z) != Z_OK) Broken("pdf.inflate");
  std::string out;
  char chunk[16384];
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  z.avail_in = static_cast<uInt>(data.size());
  int status = Z_OK;
  while (status == Z_OK) {
    z.next_out = reinterpret_cast<Bytef*>(chunk);
    z.avail_out = sizeof chunk;
    status = inflate(&z, Z_NO_FLUSH);
    out.append(chunk, sizeof chunk - z.avail_out);
    if (out.size() >= want) {
      out.resize(static_cast<std::size_t>(want));
      status = Z_STREAM_END;  // the rest is not needed
    } else if (out.size() > limit) {
      inflateEnd(&z);
      Broken(too_much);
    }
    if (status == Z_BUF_ERROR && z.avail_in == 0) status = Z_STREAM_END;  // no end marker
  }
  inflateEnd(&z);
  if (status != Z_STREAM_END) Broken("pdf.inflate");
  return out;
}

// "N G obj" at start in text (text's first byte at offset at of the file) and
// the value after it; empty when text ends before the value does and more of
// the file could complete it. With find_end, a dictionary's end is found
// before it is taken apart: a window that may be too short for a long one
// costs one quick pass, not the entries of all it holds.
std::optional<PdfDict> ParseObject(std::shared_ptr<const std::string> text, std::uint64_t at,
                                   std::size_t start, bool complete, PdfRef ref, bool* is_dict,
                                   std::vector<PdfEntry>* entries, bool find_end = false) {
  std::size_t pos = start;
  std::uint64_t number = 0, generation = 0;
  const bool numbered = NextPdfUnsigned(*text, pos, &number);
  const bool generated = NextPdfUnsigned(*text, pos, &generation);
  const std::string_view keyword = NextPdfToken(*text, pos);
  if (!numbered || !generated || number != ref.number || generation != ref.generation ||
      keyword.size() != 3 || keyword[0] != 'o' || keyword[1] != 'b' || keyword[2] != 'j') {
    if (!complete && keyword.size() + pos >= text->size()) return std::nullopt;
    Broken("pdf.object-misplaced", {ObjectName(ref)});
  }
  pos = SkipPdfSpace(*text, pos);
  *is_dict = pos + 1 < text->size() && (*text)[pos] == '<' && (*text)[pos + 1] == '<';
  if (!*is_dict) {
    if (pos + 32 > text->size() && !complete) return std::nullopt;
    return PdfDict{std::move(text), OwnEntries({}), at, pos};  // the value starts at end
  }
  if (find_end && !complete && !PdfObjectEnd(*text, pos)) return std::nullopt;
  std::size_t end = 0;
  if (entries != nullptr) {
    if (ParsePdfDictInto(*text, pos, *entries, &end)) return PdfDict{std::move(text), {}, at, end};
  } else if (auto dict = ParsePdfDict(*text, pos, &end)) {
    return PdfDict{std::move(text), OwnEntries(std::move(*dict)), at, end};
  }
  if (complete) Broken("pdf.object-unreadable", {ObjectName(ref)});
  return std::nullopt;
}

}  // namespace

std::size_t FilePdfSource::ReadAt(std::uint64_t offset, void* buffer, std::size_t count) {
  if (offset >= file_.Size()) return 0;
  count = static_cast<std::size_t>(std::min<std::uint64_t>(count, file_.Size() - offset));
  auto* out = static_cast<unsigned char*>(buffer);
  std::size_t done = 0;
  while (done < count) {
    const std::size_t got = file_.ReadAt(offset + done, out + done, count - done);
    // Shorter than when it was opened: what the file was is gone.
    if (got == 0) throw EReadError("the file shrank while it was read", "shrank");
    done += got;
  }
  return done;
}

std::size_t MemoryPdfSource::ReadAt(std::uint64_t offset, void* buffer, std::size_t count) {
  if (offset >= bytes_.size()) return 0;
  count = static_cast<std::size_t>(std::min<std::uint64_t>(count, bytes_.size() - offset));
  std::memcpy(buffer, bytes_.data() + offset, count);
  return count;
}

std::optional<std::uint64_t> PdfDict::OffsetOf(std::string_view value) const {
  if (!at || !text || value.data() < text->data() ||
      value.data() + value.size() > text->data() + text->size())
    return std::nullopt;
  return *at + static_cast<std::uint64_t>(value.data() - text->data());
}

void PdfDocument::Section::Add(std::uint32_t number, const Entry& entry) {
  if (entry.kind != Entry::kFree) {
    entries.emplace_back(number, entry);
  } else if (!free.empty() && free.back().second != 0xFFFFFFFFu &&
             free.back().second + 1 == number) {
    free.back().second = number;
  } else {
    free.emplace_back(number, number);
  }
}

void PdfDocument::Section::Finish() {
  // Numbers a writer gives are dense: an index by number finds each row
  // without sorting them, the first row of a number winning.
  if (!entries.empty()) {
    std::uint32_t low = entries.front().first, high = low;
    for (const auto& [number, entry] : entries) {
      low = std::min(low, number);
      high = std::max(high, number);
    }
    const std::uint64_t span = std::uint64_t{high} - low + 1;
    if (span <= 2 * entries.size() + 64) {
      first = low;
      direct.assign(static_cast<std::size_t>(span), 0);
      for (std::size_t i = 0; i < entries.size(); ++i) {
        std::uint32_t& at = direct[entries[i].first - first];
        if (at == 0) at = static_cast<std::uint32_t>(i + 1);
      }
    }
  }
  if (direct.empty()) {
    auto by_number = [](const auto& a, const auto& b) { return a.first < b.first; };
    std::stable_sort(entries.begin(), entries.end(), by_number);
    entries.erase(std::unique(entries.begin(), entries.end(),
                              [](const auto& a, const auto& b) { return a.first == b.first; }),
                  entries.end());
    entries.shrink_to_fit();
  }
  // Ranges that overlap or touch become one, so that the last range that
  // begins at or before a number is the only one that can hold it.
  std::sort(free.begin(), free.end());
  std::vector<std::pair<std::uint32_t, std::uint32_t>> merged;
  for (const auto& range : free) {
    if (!merged.empty() && std::uint64_t{range.first} <= std::uint64_t{merged.back().second} + 1) {
      merged.back().second = std::max(merged.back().second, range.second);
    } else {
      merged.push_back(range);
    }
  }
  free = std::move(merged);
}

void PdfDocument::TakeRows(std::uint64_t rows) {
  if (rows > rows_left_) Broken("pdf.xref-too-many");
  rows_left_ -= rows;
}

void PdfDocument::TakeParse(std::uint64_t bytes) {
  if (bytes > parse_left_) Broken("pdf.parse-budget");
  parse_left_ -= bytes;
}

PdfDocument::PdfDocument(PdfSource& source) : source_(source) {
  const std::uint64_t size = source_.Size();
  rows_left_ = std::min(kPdfMaxRows, size / kPdfBytesPerRow + kPdfSpareRows);
  inflate_left_ =
      std::min<std::uint64_t>(kMaxInflated, size * kPdfInflatePerByte + kPdfSpareInflate);
  parse_left_ = size * kPdfParsePerByte + kPdfSpareParse;
  tail_at_ = size > kPdfTailBytes ? size - kPdfTailBytes : 0;
  tail_ = std::make_shared<const std::string>(Read(tail_at_, kPdfTailBytes));
  const std::string_view tail(*tail_);
  const auto startxref = FindPdfStartXref(tail.substr(tail.size() > 1024 ? tail.size() - 1024 : 0));
  if (!startxref) Broken("pdf.no-startxref");
  std::set<std::uint64_t> seen;
  for (std::optional<std::uint64_t> at = startxref; at;) {
    if (!seen.insert(*at).second) Broken("pdf.xref-loop");
    if (sections_.size() == kPdfMaxSections)
      Broken("pdf.xref-sections", {Reason::Value(std::to_string(kPdfMaxSections))});
    Section section;
    section.offset = *at;
    ReadSection(*at, &section);
    section.Finish();
    at.reset();
    if (const auto prev = section.trailer.Get("/Prev")) {
      at = ParsePdfUnsigned(*prev);
      if (!at) Broken("pdf.prev");
    }
    sections_.push_back(std::move(section));
  }
  // Room for every object in use, counted by rows (which the file's size
  // bounds): the cache never grows while a walk fills it.
  for (const Section& section : sections_) rows_in_use_ += section.entries.size();
  kept_.Reserve(rows_in_use_);
  kept_dicts_.reserve(rows_in_use_);
}

std::string PdfDocument::Read(std::uint64_t offset, std::size_t count) {
  const std::uint64_t size = source_.Size();
  if (offset >= size) return {};
  if (tail_ && offset >= tail_at_)
    return tail_->substr(static_cast<std::size_t>(offset - tail_at_), count);
  count = static_cast<std::size_t>(std::min<std::uint64_t>(count, size - offset));
  if (tail_ && count <= kBlockBytes) {  // the tail itself is read at once
    std::string bytes;
    for (std::uint64_t at = offset; bytes.size() < count;) {
      const std::shared_ptr<const std::string> block = Block(at / kBlockBytes);
      const auto from = static_cast<std::size_t>(at % kBlockBytes);
      if (from >= block->size()) break;
      const std::size_t take = std::min(block->size() - from, count - bytes.size());
      bytes.append(*block, from, take);
      at += take;
    }
    return bytes;
  }
  std::string bytes(count, '\0');
  bytes.resize(source_.ReadAt(offset, bytes.data(), bytes.size()));
  return bytes;
}

std::shared_ptr<const std::string> PdfDocument::Block(std::uint64_t number) {
  for (std::size_t i = 0; i < blocks_.size(); ++i) {
    if (blocks_[i].first != number) continue;
    std::rotate(blocks_.begin() + static_cast<std::ptrdiff_t>(i),
                blocks_.begin() + static_cast<std::ptrdiff_t>(i) + 1, blocks_.end());
    return blocks_.back().second;
  }
  if (blocks_.size() == kBlocksKept) blocks_.erase(blocks_.begin());
  const std::uint64_t at = number * kBlockBytes;
  auto bytes = std::make_shared<std::string>(
      static_cast<std::size_t>(std::min<std::uint64_t>(kBlockBytes, source_.Size() - at)), '\0');
  bytes->resize(source_.ReadAt(at, bytes->data(), bytes->size()));
  blocks_.emplace_back(number, std::move(bytes));
  return blocks_.back().second;
}

void PdfDocument::ReadSection(std::uint64_t offset, Section* section) {
  if (offset >= source_.Size()) Broken("pdf.xref-beyond");
  const std::string head = Read(offset, 8);
  std::size_t pos = 0;
  if (NextPdfToken(head, pos) != "xref") {
    ReadXrefStream(offset, section);
    return;
  }
  // A classic table with its trailer: read more until it is whole.
  section->table = true;
  const std::uint64_t left = source_.Size() - offset;
  for (std::size_t window = 64 << 10;; window *= 8) {
    const auto want =
        static_cast<std::size_t>(std::min<std::uint64_t>(std::min(window, kMaxTableBytes), left));
    auto text = std::make_shared<std::string>(Read(offset, want));
    // A window without the trailer's keyword cannot hold the table: a longer
    // one is read without taking this one's rows apart first.
    const bool last = want == left || want >= kMaxTableBytes;
    if (!last && text->find("trailer") == std::string::npos) continue;
    // Rows past what the file may list are not read: the bound is known.
    bool too_many = false;
    auto xref = ReadPdfXref(*text, 0, static_cast<std::size_t>(rows_left_), &too_many);
    if (too_many) TakeRows(rows_left_ + 1);
    if (xref) {
      TakeRows(xref->rows.size());
      section->entries.reserve(xref->offsets.size());
      for (const auto& row : xref->rows)
        section->Add(row.number,
                     Entry{row.in_use ? Entry::kAt : Entry::kFree, row.offset, row.generation});
      std::size_t end = 0;
      ParsePdfDict(*text, xref->trailer_at, &end);
      section->trailer = PdfDict{text, OwnEntries(std::move(xref->trailer)), offset, end};
      break;
    }
    if (last) Broken("pdf.xref-table");
  }
  // A hybrid file's table names a cross-reference stream beside it.
  if (const auto stream = section->trailer.Get("/XRefStm")) {
    const auto at = ParsePdfUnsigned(*stream);
    if (!at) Broken("pdf.xrefstm");
    // Its rows come after the table's: where both list a number, the table's wins.
    Section extra;
    ReadXrefStream(*at, &extra);
    for (const auto& [number, entry] : extra.entries) section->Add(number, entry);
    section->free.insert(section->free.end(), extra.free.begin(), extra.free.end());
  }
}

void PdfDocument::ReadXrefStream(std::uint64_t offset, Section* section) {
  std::size_t pos = 0;
  const std::string head = Read(offset, 64);
  const auto number = ParsePdfUnsigned(NextPdfToken(head, pos));
  const auto generation = ParsePdfUnsigned(NextPdfToken(head, pos));
  if (!number || !generation || *number > 0xFFFFFFFFu || *generation > 0xFFFFu)
    Broken("pdf.no-xref");
  bool is_dict = false;
  const PdfRef ref{static_cast<std::uint32_t>(*number), static_cast<std::uint32_t>(*generation)};
  PdfDict dict = ReadObjectAt(offset, ref, &is_dict);
  if (!is_dict || !PdfNameIs(dict.Get("/Type").value_or(""), "/XRef")) Broken("pdf.no-xref");
  const auto widths = Numbers(dict.Get("/W").value_or(""), 3);
  const auto size = ParsePdfUnsigned(dict.Get("/Size").value_or(""));
  if (!widths || widths->size() != 3 || !size || *size > 0xFFFFFFFFu) Broken("pdf.xref-stream-w");
  const auto w = *widths;
  if (w[0] > 4 || w[1] > 8 || w[2] > 8) Broken("pdf.xref-stream-wide");
  const std::size_t row = static_cast<std::size_t>(w[0] + w[1] + w[2]);
  if (row == 0) Broken("pdf.xref-stream-short");
  std::vector<std::uint64_t> index = {0, *size};
  if (const auto given = dict.Get("/Index")) {
    const auto numbers = Numbers(*given, 2 * 4096);
    if (!numbers || numbers->size() % 2 != 0) Broken("pdf.xref-stream-index");
    index = *numbers;
  }
  // The rows it claims are counted before anything is inflated, and no more
  // is inflated than they take.
  std::uint64_t rows = 0;
  for (std::size_t k = 1; k < index.size(); k += 2) {
    if (index[k] > 0xFFFFFFFFu) Broken("pdf.xref-too-many");
    rows += index[k];
  }
  TakeRows(rows);
  // A PNG predictor adds a byte to each row.
  const std::string data = StreamData(dict, kPdfMaxSections, rows * (row + 1));
  std::size_t at = 0;
  auto field = [&data, &at](std::uint64_t width, std::uint64_t fallback) {
    if (width == 0) return fallback;
    std::uint64_t value = 0;
    for (std::uint64_t k = 0; k < width; ++k)
      value = value << 8 | static_cast<unsigned char>(data[at++]);
    return value;
  };
  for (std::size_t k = 0; k < index.size(); k += 2) {
    for (std::uint64_t i = 0; i < index[k + 1]; ++i) {
      if (data.size() - at < row || index[k] + i > 0xFFFFFFFFu) Broken("pdf.xref-stream-short");
      const std::uint64_t type = field(w[0], 1), a = field(w[1], 0), b = field(w[2], 0);
      Entry entry;
      if (type == 1) entry = {Entry::kAt, a, static_cast<std::uint32_t>(b)};
      if (type == 2) entry = {Entry::kInStream, a, static_cast<std::uint32_t>(b)};
      // Other types are free, as readers that do not know them take them.
      section->Add(static_cast<std::uint32_t>(index[k] + i), entry);
    }
  }
  section->trailer = std::move(dict);
}

PdfDict PdfDocument::ReadObjectAt(std::uint64_t offset, PdfRef ref, bool* is_dict,
                                  std::vector<PdfEntry>* entries) {
  const std::uint64_t size = source_.Size();
  if (offset >= size) Broken("pdf.object-beyond", {ObjectName(ref)});
  // In the tail the object is parsed where it stands: the tail runs to the
  // end of the file, so there is nothing more to read.
  if (tail_ && offset >= tail_at_) {
    PdfDict dict = *ParseObject(tail_, tail_at_, static_cast<std::size_t>(offset - tail_at_), true,
                                ref, is_dict, entries);
    TakeParse(dict.end - static_cast<std::size_t>(offset - tail_at_));
    return dict;
  }
  // Most objects lie whole in the block they begin in, and are parsed there.
  const std::uint64_t number = offset / kBlockBytes;
  const std::shared_ptr<const std::string> block = Block(number);
  const auto start = static_cast<std::size_t>(offset - number * kBlockBytes);
  const bool to_the_end = number * kBlockBytes + block->size() >= size;
  std::size_t seen = 0;  // bytes of the object the block held: a window needs more
  if (start < block->size()) {
    if (auto dict =
            ParseObject(block, number * kBlockBytes, start, to_the_end, ref, is_dict, entries)) {
      TakeParse(dict->end - start);
      return std::move(*dict);
    }
    seen = block->size() - start;
  }
  const std::uint64_t left = size - offset;
  std::size_t window = 1024;
  while (window <= seen && window < kMaxObjectBytes) window *= 8;
  for (;; window *= 8) {
    const auto want =
        static_cast<std::size_t>(std::min<std::uint64_t>(std::min(window, kMaxObjectBytes), left));
    // A window that was too short costs what it read; the one that holds the
    // object, what the object takes of it.
    auto text = std::make_shared<std::string>(Read(offset, want));
    if (auto dict =
            ParseObject(std::move(text), offset, 0, want == left, ref, is_dict, entries, true)) {
      TakeParse(dict->end);
      return std::move(*dict);
    }
    if (want == kMaxObjectBytes)
      Broken("pdf.object-too-long",
             {ObjectName(ref), Reason::Value(std::to_string(kMaxObjectBytes >> 10))});
    TakeParse(want);
  }
}

const PdfDocument::Entry* PdfDocument::Find(std::uint32_t number, std::size_t revision) const {
  for (std::size_t i = revision; i < sections_.size(); ++i) {
    const Section& section = sections_[i];
    if (!section.direct.empty()) {
      if (number >= section.first && number - section.first < section.direct.size()) {
        if (const std::uint32_t at = section.direct[number - section.first]; at != 0)
          return &section.entries[at - 1].second;
      }
    } else {
      const auto it = std::lower_bound(section.entries.begin(), section.entries.end(), number,
                                       [](const std::pair<std::uint32_t, Entry>& row,
                                          std::uint32_t n) { return row.first < n; });
      if (it != section.entries.end() && it->first == number) return &it->second;
    }
    // The last free range that begins at or before number.
    const auto range =
        std::upper_bound(section.free.begin(), section.free.end(), number,
                         [](std::uint32_t n, const std::pair<std::uint32_t, std::uint32_t>& r) {
                           return n < r.first;
                         });
    if (range != section.free.begin() && std::prev(range)->second >= number) return nullptr;
  }
  return nullptr;
}

std::string PdfDocument::Stream(const PdfDict& dict, std::size_t max_bytes, std::size_t revision) {
  return StreamData(dict, revision, max_bytes);
}

std::string PdfDocument::StreamData(const PdfDict& dict, std::size_t revision, std::uint64_t most) {
  if (!dict.at) Broken("pdf.stream-in-object-stream");
  std::size_t pos = SkipPdfSpace(*dict.text, dict.end);
  if (dict.text->compare(pos, 6, "stream") != 0) Broken("pdf.stream-no-data");
  pos += 6;
  if (dict.text->compare(pos, 2, "\r\n") == 0) {
    pos += 2;
  } else if (pos < dict.text->size() && (*dict.text)[pos] == '\n') {
    ++pos;
  } else {
    Broken("pdf.stream-no-data");
  }
  const std::string_view length_value = dict.Get("/Length").value_or("");
  std::optional<std::uint64_t> length = ParsePdfUnsigned(length_value);
  if (!length) {
    const auto ref = ParsePdfRef(length_value);
    const Entry* entry = ref ? Find(ref->number, std::min(revision, sections_.size())) : nullptr;
    if (entry && entry->kind == Entry::kAt && entry->index == ref->generation) {
      bool is_dict = true;
      const PdfDict value = ReadObjectAt(entry->offset, *ref, &is_dict);
      TakeParse(value.text->size());
      std::size_t p = value.end;
      if (!is_dict) length = ParsePdfUnsigned(NextPdfToken(*value.text, p));
    }
  }
  if (!length || *length > kMaxStreamBytes) Broken("pdf.stream-length");
  std::string data = Read(*dict.at + pos, static_cast<std::size_t>(*length));
  if (data.size() != *length) Broken("pdf.stream-past-end");

  const std::string_view filter = dict.Get("/Filter").value_or("");
  std::size_t f = SkipPdfSpace(filter, 0);
  if (f < filter.size() && filter[f] == '[') f = SkipPdfSpace(filter, f + 1);
  const std::string_view name = filter.substr(f, filter.find_first_of(" \t\r\n]", f) - f);
  if (filter.empty()) {
    if (data.size() > most) Broken("pdf.stream-too-long");
    return data;
  }
  if (!PdfNameIs(name, "/FlateDecode") || filter.find('/', f + 1) != std::string_view::npos)
    Broken("pdf.stream-filter");
  // Past what is asked for the stream is too long for its use; past what the
  // file may inflate to, too much for its size.
  data = inflate_left_ < kMaxStreamBytes ? Inflate(data, most, inflate_left_, "pdf.inflate-budget")
                                         : Inflate(data, most, kMaxStreamBytes, "pdf.inflate");
  inflate_left_ -= std::min<std::uint64_t>(inflate_left_, data.size());
  if (const auto parms = dict.Get("/DecodeParms")) {
    const auto p = ParsePdfDict(*parms, 0);
    if (!p) Broken("pdf.decode-parms");
    const auto predictor = ParsePdfUnsigned(PdfLookup(*p, "/Predictor").value_or("1"));
    const auto columns = ParsePdfUnsigned(PdfLookup(*p, "/Columns").value_or("1"));
    if (!predictor || !columns || (*predictor != 1 && *predictor < 10)) Broken("pdf.predictor");
    if (*predictor >= 10) data = Unpredict(data, static_cast<std::size_t>(*columns));
  }
  return data;
}

const PdfDocument::ObjectStream& PdfDocument::LoadObjectStream(std::uint32_t number,
                                                               std::size_t revision) {
  if (const auto it = object_streams_.find(number); it != object_streams_.end()) return it->second;
  const auto entry = Find(number, revision);
  if (!entry || entry->kind != Entry::kAt) Broken("pdf.object-stream-missing");
  bool is_dict = false;
  const PdfDict dict = ReadObjectAt(entry->offset, PdfRef{number, entry->index}, &is_dict);
  if (!is_dict || !PdfNameIs(dict.Get("/Type").value_or(""), "/ObjStm"))
    Broken("pdf.object-stream-none");
  // The objects it claims are counted before anything is inflated.
  const auto count = ParsePdfUnsigned(dict.Get("/N").value_or(""));
  const auto first = ParsePdfUnsigned(dict.Get("/First").value_or(""));
  if (!count || !first || *count > kMaxStreamObjects) Broken("pdf.object-stream-n");
  TakeRows(*count);
  ObjectStream stream;
  stream.text = std::make_shared<std::string>(StreamData(dict, revision));
  if (*first > stream.text->size()) Broken("pdf.object-stream-n");
  std::size_t pos = 0;
  for (std::uint64_t i = 0; i < *count; ++i) {
    const auto n = ParsePdfUnsigned(NextPdfToken(*stream.text, pos));
    const auto at = ParsePdfUnsigned(NextPdfToken(*stream.text, pos));
    if (!n || !at || *n > 0xFFFFFFFFu || *first + *at >= stream.text->size() || pos > *first)
      Broken("pdf.object-stream-table");
    stream.objects.emplace_back(static_cast<std::uint32_t>(*n),
                                static_cast<std::size_t>(*first + *at));
  }
  return object_streams_.emplace(number, std::move(stream)).first->second;
}

std::optional<PdfPlace> PdfDocument::Place(PdfRef ref, std::size_t revision) const {
  const auto entry = Find(ref.number, revision);
  if (!entry) return std::nullopt;
  return PdfPlace{entry->offset, entry->index, entry->kind == Entry::kInStream};
}

std::optional<PdfDict> PdfDocument::Object(PdfRef ref, std::size_t revision) {
  const Entry* entry = Find(ref.number, revision);
  if (!entry) return std::nullopt;
  // The one reference a row can keep an object for: its number, its generation.
  const bool row_ref = ref.generation == (entry->kind == Entry::kAt ? entry->index : 0);
  if (entry->kept != 0 && row_ref) return kept_dicts_[entry->kept - 1];
  const PdfPlace place{entry->offset, entry->index, entry->kind == Entry::kInStream};
  const KeptKey key{place, std::uint64_t{ref.number} << 32 | ref.generation};
  if (const std::uint32_t* kept = kept_.Find(key)) {
    if (row_ref) entry->kept = static_cast<std::uint32_t>(*kept + 1);
    return kept_dicts_[*kept];
  }
  TakeParse(kPdfLookupBytes);
  std::optional<PdfDict> dict;  // its entries in scratch_ until it is kept or not
  std::uint64_t cost = 0;       // what keeping it costs beyond what is kept anyway
  const std::string* new_text = nullptr;
  if (entry->kind == Entry::kAt) {
    if (entry->index != ref.generation) return std::nullopt;
    bool is_dict = false;
    PdfDict read = ReadObjectAt(entry->offset, ref, &is_dict, &scratch_);
    if (is_dict) {
      // A block or window that holds several objects is counted once.
      if (read.text != tail_ && !kept_texts_.Contains(read.text.get())) {
        new_text = read.text.get();
        cost += read.text->size();
      }
      dict = std::move(read);
    }
  } else {
    if (ref.generation != 0 || entry->offset > 0xFFFFFFFFu) return std::nullopt;
    const ObjectStream& stream =
        LoadObjectStream(static_cast<std::uint32_t>(entry->offset), revision);
    if (entry->index >= stream.objects.size() || stream.objects[entry->index].first != ref.number)
      Broken("pdf.object-misplaced", {ObjectName(ref)});
    const std::size_t pos = SkipPdfSpace(*stream.text, stream.objects[entry->index].second);
    if (stream.text->compare(pos, 2, "<<") == 0) {
      std::size_t end = 0;
      if (!ParsePdfDictInto(*stream.text, pos, scratch_, &end))
        Broken("pdf.object-unreadable", {ObjectName(ref)});
      TakeParse(end - pos);
      dict = PdfDict{stream.text, {}, std::nullopt, end};
    }
  }
  if (dict) cost += scratch_.size() * sizeof(PdfEntry);
  // Past the bound it is parsed again when asked for, at the cost TakeParse counts.
  if (kept_bytes_ + cost <= kPdfMaxKeptBytes) {
    kept_bytes_ += cost;
    if (dict) dict->entries = KeepEntries(scratch_);
    *kept_.Insert(key).first = static_cast<std::uint32_t>(kept_dicts_.size());
    kept_dicts_.push_back(dict);
    if (row_ref) entry->kept = static_cast<std::uint32_t>(kept_dicts_.size());
    if (new_text != nullptr) kept_texts_.Insert(new_text);  // alive as long as kept_
  } else if (dict) {
    dict->entries = OwnEntries(scratch_);
  }
  return dict;
}

const PdfEntries* PdfDocument::EntryStore::Keep(const std::vector<PdfEntry>& entries) {
  if (room_ - used_ < entries.size()) {
    room_ = std::max<std::size_t>(1024, entries.size());
    chunks_.push_back(std::make_unique<PdfEntry[]>(room_));
    used_ = 0;
  }
  PdfEntry* first = chunks_.empty() ? nullptr : chunks_.back().get() + used_;
  std::copy(entries.begin(), entries.end(), first);
  used_ += entries.size();
  return &lists_.emplace_back(first, entries.size());
}

std::shared_ptr<const PdfEntries> PdfDocument::KeepEntries(const std::vector<PdfEntry>& entries) {
  return {store_, store_->Keep(entries)};
}

std::optional<PdfDict> PdfDocument::Resolve(const PdfDict& from, std::string_view value,
                                            std::size_t revision) {
  const std::size_t begin = SkipPdfSpace(value, 0);
  if (value.substr(begin, 2) == "<<") {
    const auto pos = static_cast<std::size_t>(value.data() + begin - from.text->data());
    std::size_t end = 0;
    auto entries = ParsePdfDict(*from.text, pos, &end);
    if (!entries) return std::nullopt;
    TakeParse(end - pos);
    return PdfDict{from.text, OwnEntries(std::move(*entries)), from.at, end};
  }
  if (const auto ref = ParsePdfRef(value)) return Object(*ref, revision);
  return std::nullopt;
}

std::vector<std::pair<PdfRef, std::size_t>> PdfDocument::ObjectsInUse() const {
  std::vector<std::pair<PdfRef, std::size_t>> objects;
  PdfFlatSet<PdfPlace, PdfPlaceHash> seen;
  seen.Reserve(rows_in_use_);
  objects.reserve(rows_in_use_);
  auto add = [&objects, &seen](std::uint32_t number, const Entry& entry, std::size_t revision) {
    if (!seen.Insert(PdfPlace{entry.offset, entry.index, entry.kind == Entry::kInStream})) return;
    const std::uint32_t generation = entry.kind == Entry::kAt ? entry.index : 0;
    objects.push_back({PdfRef{number, generation}, revision});
  };
  for (std::size_t i = 0; i < sections_.size(); ++i) {
    const Section& section = sections_[i];
    if (section.direct.empty()) {
      for (const auto& [number, entry] : section.entries) add(number, entry, i);
      continue;
    }
    for (std::size_t k = 0; k < section.direct.size(); ++k) {
      if (const std::uint32_t at = section.direct[k]; at != 0)
        add(section.first + static_cast<std::uint32_t>(k), section.entries[at - 1].second, i);
    }
  }
  return objects;
}

PdfDocument::SectionRows PdfDocument::Rows(std::size_t revision) const {
  const Section& section = sections_[revision];
  SectionRows rows;
  rows.offset = section.offset;
  rows.table = section.table;
  rows.free = section.free;
  rows.in_use.reserve(section.entries.size());
  for (const auto& [number, entry] : section.entries) {
    const bool in_stream = entry.kind == Entry::kInStream;
    rows.in_use.push_back({PdfRef{number, in_stream ? 0 : entry.index},
                           PdfPlace{entry.offset, entry.index, in_stream}});
  }
  return rows;
}

bool PdfDocument::VisitObjectsInUse(const std::function<bool(const PdfDict&)>& visit) {
  PdfFlatSet<PdfPlace, PdfPlaceHash> seen;
  seen.Reserve(rows_in_use_);
  auto one = [this, &seen, &visit](std::uint32_t number, const Entry& entry, std::size_t revision) {
    if (!seen.Insert(PdfPlace{entry.offset, entry.index, entry.kind == Entry::kInStream}))
      return true;
    // Object(ref, revision) finds this very row: a dictionary it kept is here.
    if (entry.kept != 0) {
      const std::optional<PdfDict>& kept = kept_dicts_[entry.kept - 1];
      return !kept || visit(*kept);
    }
    const std::uint32_t generation = entry.kind == Entry::kAt ? entry.index : 0;
    const std::optional<PdfDict> dict = Object(PdfRef{number, generation}, revision);
    return !dict || visit(*dict);
  };
  for (std::size_t i = 0; i < sections_.size(); ++i) {
    const Section& section = sections_[i];
    if (section.direct.empty()) {
      for (const auto& [number, entry] : section.entries)
        if (!one(number, entry, i)) return false;
      continue;
    }
    for (std::size_t k = 0; k < section.direct.size(); ++k) {
      const std::uint32_t at = section.direct[k];
      if (at != 0 &&
          !one(section.first + static_cast<std::uint32_t>(k), section.entries[at - 1].second, i))
        return false;
    }
  }
  return true;
}

}  // namespace fm
