// Judging the updates after a signature: the rows of each section, the bytes
// between its objects, and the catalog, form, page, DSS and timestamp fields
// entry by entry against the revision before it.
#include "signature/UpdatesAfterSigning.h"

#include <algorithm>
#include <array>
#include <map>
#include <set>

namespace fm {
namespace {

// Decides whether the updates appended after a signed revision add only validation data and
// document timestamps. Revisions count from the newest, 0, so the one before r is r + 1.
// RevisionEndingAt finds the revision a signature's range ends with, and After walks from there to
// the newest, returning the first change Judge reports. Judge checks that an update's bytes are
// all accounted for, then crosses each new object off a list as the catalog, form, page or DSS
// explains it; whatever is left over is a change. End and Judge keep their results per revision.
constexpr bool IsWhite(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\0';
}

// The result is a view into text, so it lasts only as long as those bytes do.
std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && IsWhite(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsWhite(text.back())) text.remove_suffix(1);
  return text;
}

std::string ObjectText(PdfRef ref) {
  return "object " + std::to_string(ref.number) + " " + std::to_string(ref.generation);
}

// A name with its #xx escapes decoded: "/Open#41ction" is "/OpenAction".
std::string NameOf(std::string_view written) {
  std::string name;
  auto hex = [](char c) {
    return c >= '0' && c <= '9'   ? c - '0'
           : c >= 'a' && c <= 'f' ? c - 'a' + 10
           : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                  : -1;
  };
  for (std::size_t i = 0; i < written.size(); ++i) {
    // Both digits must be there and be hexadecimal; otherwise the "#" is kept as an ordinary
    // character.
    if (written[i] == '#' && i + 2 < written.size() && hex(written[i + 1]) >= 0 &&
        hex(written[i + 2]) >= 0) {
      name += static_cast<char>(hex(written[i + 1]) << 4 | hex(written[i + 2]));
      i += 2;
    } else {
      name += written[i];
    }
  }
  return name;
}

// A dictionary's entries by decoded name; empty when a name is written twice
// (readers differ on which one counts).
std::optional<std::map<std::string, std::string_view>> EntriesOf(const PdfDict& dict) {
  // Decoding before the insert is what exposes a repeated name: "/OpenAction" and "/Open#41ction"
  // collide here. The values are views, so the dictionary's text must outlive the map.
  std::map<std::string, std::string_view> entries;
  for (const auto& entry : *dict.entries) {
    if (!entries.emplace(NameOf(entry.key), Trimmed(entry.value)).second) return std::nullopt;
  }
  return entries;
}

// The first key of entries that is not one of allowed, or empty.
std::string OtherKey(const std::map<std::string, std::string_view>& entries,
                     std::initializer_list<std::string_view> allowed) {
  for (const auto& [key, value] : entries) {
    if (std::find(allowed.begin(), allowed.end(), key) == allowed.end()) return key;
  }
  return {};
}

// The first key whose value differs between before and after, the keys
// skipped aside; empty when none does.
std::string ChangedKey(const std::map<std::string, std::string_view>& before,
                       const std::map<std::string, std::string_view>& after,
                       std::initializer_list<std::string_view> skipped) {
  auto skip = [&skipped](const std::string& key) {
    return std::find(skipped.begin(), skipped.end(), key) != skipped.end();
  };
  // The first pass finds entries removed or altered, the second those added. Values are compared
  // as text, so the same value spelled differently counts as a change.
  for (const auto& [key, value] : before) {
    if (skip(key)) continue;
    const auto it = after.find(key);
    if (it == after.end() || it->second != value) return key;
  }
  for (const auto& [key, value] : after) {
    if (!skip(key) && before.count(key) == 0) return key;
  }
  return {};
}

std::string_view ValueOf(const std::map<std::string, std::string_view>& entries,
                         const std::string& key) {
  // An absent entry gives an empty view, so a key missing from both revisions compares as equal.
  const auto it = entries.find(key);
  return it == entries.end() ? std::string_view() : it->second;
}

// The references of an array value; absent is empty.
std::optional<std::vector<PdfRef>> RefsOf(std::string_view value) {
  // Keeps a missing array, which is fine and empty, apart from one that cannot be parsed, which
  // gives no value and is refused by the callers.
  if (value.empty()) return std::vector<PdfRef>();
  return ParsePdfRefArray(value);
}

// Whether array begins with prefix.
bool StartsWith(const std::vector<PdfRef>& array, const std::vector<PdfRef>& prefix) {
  return array.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), array.begin());
}

bool IsName(std::string_view value, std::string_view name) {
  return PdfNameIs(Trimmed(value), name);
}

// "[0 0 0 0]" however written: a rectangle that shows nothing.
bool EmptyRect(std::string_view value) {
  value = Trimmed(value);
  if (value.size() < 2 || value.front() != '[' || value.back() != ']') return false;
  const std::string_view inside = value.substr(1, value.size() - 2);
  std::size_t pos = 0;
  int count = 0;
  for (;;) {
    pos = SkipPdfSpace(inside, pos);
    if (pos >= inside.size()) break;
    const std::string_view token = NextPdfToken(inside, pos);
    if (token.empty()) return false;
    for (char c : token) {
      // Tokens such as "0.00" and "-0" pass; any digit but zero means the rectangle could show
      // something.
      if (c != '0' && c != '.' && c != '-' && c != '+') return false;
    }
    ++count;
  }
  return count == 4;
}

// The revision's first page: the first kid down the page tree.
std::optional<PdfRef> FirstPage(PdfDocument& document, const PdfDict& catalog,
                                std::size_t revision) {
  // A tree that cannot be followed gives no page instead of throwing. Judge then treats no
  // rewritten object as the first page and refuses every new field.
  auto node = ParsePdfRef(catalog.Get("/Pages").value_or(""));
  for (int depth = 0; node && depth < kPdfMaxDepth; ++depth) {
    const auto dict = document.Object(*node, revision);
    if (!dict) return std::nullopt;
    if (PdfNameIs(Trimmed(dict->Get("/Type").value_or("")), "/Page")) return node;
    const auto kids = ParsePdfRefArray(dict->Get("/Kids").value_or(""));
    if (!kids || kids->empty()) return std::nullopt;
    node = kids->front();
  }
  return std::nullopt;
}

}  // namespace

UpdatesAfterSigning::UpdatesAfterSigning(PdfDocument& document)
    : document_(document), ends_(document.Revisions()), judged_(document.Revisions()) {
  for (std::size_t r = 0; r < document.Revisions(); ++r) {
    const PdfDocument::SectionRows rows = document.Rows(r);
    // The furthest offset among the section itself and the objects it lists. Objects inside object
    // streams are left out, having no file offset of their own.
    std::uint64_t last = rows.offset;
    for (const auto& [ref, place] : rows.in_use) {
      if (!place.in_stream) last = std::max(last, place.offset);
    }
    offsets_.push_back(rows.offset);
    tables_.push_back(rows.table);
    last_objects_.push_back(last);
  }
}

// A classic section's trailer, then "startxref", its offset and "%%EOF" with
// its line end: where the revision's update ends.
std::optional<std::uint64_t> UpdatesAfterSigning::End(std::size_t revision) {
  // Two levels of optional: the outer one says whether the end was worked out, the inner one
  // whether there is any. Setting the outer one before the tests makes each early return a
  // remembered failure.
  auto& kept = ends_[revision];
  if (kept) return *kept;
  kept.emplace();
  const PdfDict& trailer = document_.Trailer(revision);
  if (!tables_[revision] || !trailer.at || !trailer.text) return std::nullopt;
  std::uint64_t at = *trailer.at + trailer.end;
  std::string tail(96, '\0');
  // The read may come up short near the end of the file, so the buffer is cut to what was really
  // read.
  tail.resize(document_.Source().ReadAt(at, tail.data(), tail.size()));
  std::size_t pos = 0;
  auto white = [&] {
    while (pos < tail.size() && IsWhite(tail[pos])) ++pos;
  };
  auto word = [&](std::string_view w) {
    if (tail.compare(pos, w.size(), w) != 0) return false;
    pos += w.size();
    return true;
  };
  white();
  if (!word("startxref")) return std::nullopt;
  white();
  const std::size_t digits = pos;
  while (pos < tail.size() && tail[pos] >= '0' && tail[pos] <= '9') ++pos;
  // The number must be this section's own offset. Text that does not parse gives an empty
  // optional, which compares as unequal too.
  if (ParsePdfUnsigned(std::string_view(tail).substr(digits, pos - digits)) != offsets_[revision])
    return std::nullopt;
  white();
  if (!word("%%EOF")) return std::nullopt;
  // One line end at most belongs to the update, and none is needed. "\r\n" is tried first so that
  // both its bytes are counted.
  if (!word("\r\n") && !word("\n")) word("\r");
  *kept = at + pos;
  return *kept;
}

std::optional<std::size_t> UpdatesAfterSigning::RevisionEndingAt(std::uint64_t end) {
  // Bytes after the newest update are in no update at all.
  // (An update that is no classic table is judged as such, later.)
  if (document_.Revisions() == 0 || (tables_[0] && End(0) != document_.Source().Size()))
    return std::nullopt;
  for (std::size_t r = 0; r < document_.Revisions(); ++r) {
    if (End(r) != end) continue;
    for (std::size_t i = 0; i < document_.Revisions(); ++i) {
      // Newer sections must start at or after end, while this revision and the older ones must lie
      // wholly before it, objects included. Otherwise bytes outside the signed range would be part
      // of the signed revision.
      if (i < r ? offsets_[i] < end : offsets_[i] >= end || last_objects_[i] >= end)
        return std::nullopt;
    }
    return r;
  }
  return std::nullopt;
}

UpdateChange UpdatesAfterSigning::After(std::size_t revision) {
  // For revision 2 this judges 1 and then 0, so the earliest change is the one reported. For the
  // newest revision there is nothing to judge.
  for (std::size_t i = revision; i-- > 0;) {
    auto& kept = judged_[i];
    if (!kept) kept = Judge(i);
    if (kept->what != ChangeAfterSignature::kNone) return *kept;
  }
  return {};
}

// Update revision, judged against revision + 1.
UpdateChange UpdatesAfterSigning::Judge(std::size_t revision) {
  using C = ChangeAfterSignature;
  auto change = [](C what, std::string detail = {}) {
    return UpdateChange{what, std::move(detail)};
  };
  const std::size_t prev = revision + 1;
  const PdfDocument::SectionRows rows = document_.Rows(revision);
  if (!rows.table) return change(C::kXrefStream);
  const auto start = End(prev);
  const auto end = End(revision);
  // The update's bytes run from start to end, so both must be known, and the newest update has to
  // reach the end of the file.
  if (!start || !end || (revision == 0 && *end != document_.Source().Size()))
    return change(C::kLayout);

  // The trailer: the same document, the same information.
  const auto trailer = EntriesOf(document_.Trailer(revision));
  const auto old_trailer = EntriesOf(document_.Trailer(prev));
  if (!trailer || !old_trailer) return change(C::kTrailer);
  if (trailer->count("/XRefStm") != 0) return change(C::kXrefStream);
  // A key outside this list is refused whatever its value, /Encrypt for one.
  if (const std::string key = OtherKey(*trailer, {"/Size", "/Root", "/Info", "/ID", "/Prev"});
      !key.empty())
    return change(C::kTrailer, key);
  if (ValueOf(*trailer, "/Info") != ValueOf(*old_trailer, "/Info")) return change(C::kInfo);
  for (const char* key : {"/Root", "/ID"}) {
    if (ValueOf(*trailer, key) != ValueOf(*old_trailer, key)) return change(C::kTrailer, key);
  }
  const auto size = ParsePdfUnsigned(ValueOf(*trailer, "/Size"));
  const auto old_size = ParsePdfUnsigned(ValueOf(*old_trailer, "/Size"));
  const auto root = ParsePdfRef(ValueOf(*trailer, "/Root"));
  if (!size || !old_size || !root) return change(C::kTrailer, "/Size");
  const auto info = ParsePdfRef(ValueOf(*old_trailer, "/Info"));

  // Only the first row, object 0, may be free: nothing is taken away.
  for (const auto& [first, last] : rows.free) {
    // Each entry is a range of numbers. A range that starts at 0 but goes further is reported as
    // object 1, the first that may not be free; one from 7 to 9 as object 7.
    if (first != 0 || last != 0)
      return change(C::kFreed, "object " + std::to_string(first == 0 ? 1 : first));
  }

  const auto old_catalog = document_.Object(*root, prev);
  // A signed revision without a readable catalog is no change made by the update, so it is thrown
  // as a structure error.
  if (!old_catalog) throw PdfStructureError(Reason::Of("sig.no-catalog"));
  const auto old_form_value = old_catalog->Get("/AcroForm");
  const auto old_form_ref = ParsePdfRef(old_form_value.value_or(""));
  const auto page = FirstPage(document_, *old_catalog, prev);

  // Each row: the same object as before, one of the three that may be
  // rewritten, or a new one inside this update's bytes.
  bool catalog_rewritten = false, form_rewritten = false, page_rewritten = false;
  std::map<std::uint32_t, PdfRef> added;
  std::vector<std::pair<std::uint64_t, PdfRef>> placed;
  for (const auto& [ref, place] : rows.in_use) {
    if (place.in_stream) return change(C::kObjectStream);
    const auto before = document_.Place(ref, prev);
    // A row that only repeats the object's earlier place changes nothing, and its bytes need not
    // lie in this update.
    if (before == place) continue;
    // A changed row may point neither back into older bytes nor past this section.
    if (place.offset < *start || place.offset >= rows.offset)
      return change(C::kLayout, ObjectText(ref));
    placed.emplace_back(place.offset, ref);
    if (before) {
      if (ref == *root) {
        catalog_rewritten = true;
      } else if (old_form_ref && ref == *old_form_ref) {
        form_rewritten = true;
      } else if (page && ref == *page) {
        page_rewritten = true;
      } else if (info && ref.number == info->number) {
        // The trailer's /Info reference can stay the same while the object behind it is replaced,
        // so the rewrite is caught here by number.
        return change(C::kInfo);
      } else {
        const auto old =
            document_.Object(PdfRef{ref.number, before->in_stream ? 0 : before->index}, prev);
        // Tells a rewritten page other than the first from any other rewritten object, for the
        // report only; both are refused.
        if (old && IsName(old->Get("/Type").value_or(""), "/Page"))
          return change(C::kPage, ObjectText(ref));
        return change(C::kRewritten, ObjectText(ref));
      }
    } else {
      // A number the signed revision did not use, below the new /Size.
      if (ref.number < *old_size || ref.number >= *size || ref.generation != 0)
        return change(C::kAdded, ObjectText(ref));
      added.emplace(ref.number, ref);
    }
  }

  // The bytes between the previous "%%EOF" and this section: its new objects
  // one after the other, white space between them and nothing else.
  std::sort(placed.begin(), placed.end(),
            [](const auto& a, const auto& b) { return a.first < b.first; });
  // Everything before pos has been accounted for; each object checked below moves it on.
  std::uint64_t pos = *start;
  std::string piece;
  auto read = [this, &piece](std::uint64_t at, std::size_t count) {
    piece.assign(count, '\0');
    piece.resize(document_.Source().ReadAt(at, piece.data(), piece.size()));
  };
  auto skip_white = [&](std::uint64_t at, std::uint64_t until) {
    while (at < until) {
      read(at, static_cast<std::size_t>(std::min<std::uint64_t>(until - at, 256)));
      std::size_t k = 0;
      while (k < piece.size() && IsWhite(piece[k])) ++k;
      at += k;
      // Stops at the first byte that is not white. An empty read stops it as well, or the loop
      // would never end.
      if (k < piece.size() || piece.empty()) break;
    }
    return at;
  };
  std::map<std::uint32_t, PdfDict> objects;  // the update's new and rewritten dictionaries
  std::set<std::uint32_t> with_data;         // those of them that are streams
  for (const auto& [offset, ref] : placed) {
    // Any other byte before the object stops the skip short of offset. If the previous object ran
    // past offset, pos comes back unchanged, so overlapping objects fail here too.
    if (skip_white(pos, offset) != offset) return change(C::kLayout, ObjectText(ref));
    const auto dict = document_.Object(ref, revision);
    // Each object written by the update must read as a dictionary, with or without a stream, at a
    // known place in the file.
    if (!dict || !dict->at) return change(C::kAdded, ObjectText(ref));
    std::uint64_t at = *dict->at + dict->end;
    read(at, 64);
    std::size_t k = 0;
    while (k < piece.size() && IsWhite(piece[k])) ++k;
    if (piece.compare(k, 6, "stream") == 0) {
      k += 6;
      // The keyword must be followed by "\r\n" or "\n", as PDF requires; a lone "\r" would leave
      // it unclear where the data begins.
      if (piece.compare(k, 2, "\r\n") == 0) {
        k += 2;
      } else if (k < piece.size() && piece[k] == '\n') {
        ++k;
      } else {
        return change(C::kLayout, ObjectText(ref));
      }
      const auto length = ParsePdfUnsigned(dict->Get("/Length").value_or(""));
      // The bound keeps the sum below from overflowing and the data from reaching beyond the
      // section.
      if (!length || *length > rows.offset) return change(C::kDss, ObjectText(ref));
      at += k + *length;
      read(at, 64);
      k = 0;
      while (k < piece.size() && IsWhite(piece[k])) ++k;
      // The stated length must lead to "endstream" with only white space before it, so no further
      // bytes can sit between the data and its end.
      if (piece.compare(k, 9, "endstream") != 0) return change(C::kLayout, ObjectText(ref));
      k += 9;
      while (k < piece.size() && IsWhite(piece[k])) ++k;
      with_data.insert(ref.number);
    }
    if (piece.compare(k, 6, "endobj") != 0) return change(C::kLayout, ObjectText(ref));
    pos = at + k + 6;
    // An object whose end passes the section's start would overlap the cross-reference table.
    if (pos > rows.offset) return change(C::kLayout, ObjectText(ref));
    objects.emplace(ref.number, *dict);
  }
  if (skip_white(pos, rows.offset) != rows.offset) return change(C::kLayout);

  // Every new object must be one of these; each is taken from added once.
  auto take = [&added](std::string_view value) -> std::optional<PdfRef> {
    const auto ref = ParsePdfRef(Trimmed(value));
    if (!ref) return std::nullopt;
    const auto it = added.find(ref->number);
    // The generation has to match as well as the number. Erasing the entry gives each new object a
    // single role: a second take of it fails.
    if (it == added.end() || !(it->second == *ref)) return std::nullopt;
    added.erase(it);
    return ref;
  };
  auto dict_of = [&objects](PdfRef ref) -> const PdfDict& {
    // New and rewritten objects were all stored by the loop above and the map no longer changes,
    // so the returned reference stays valid through the rest of Judge.
    const auto it = objects.find(ref.number);
    if (it == objects.end())
      throw PdfStructureError(
          Reason::Of("pdf.object-unreadable",
                     {Reason::Of("pdf.object", {Reason::Value(std::to_string(ref.number)),
                                                Reason::Value(std::to_string(ref.generation))})}));
    return it->second;
  };

  // The catalog: every entry as before but /DSS and /AcroForm.
  const auto old_entries = EntriesOf(*old_catalog);
  if (!old_entries) return change(C::kCatalog);
  // Starts as a copy of the old entries, so a catalog that was not rewritten shows no change in
  // /DSS or /AcroForm below.
  auto entries = *old_entries;
  if (catalog_rewritten) {
    const auto now = EntriesOf(dict_of(*root));
    if (!now) return change(C::kCatalog);
    if (const std::string key = ChangedKey(*old_entries, *now, {"/DSS", "/AcroForm"}); !key.empty())
      return change(C::kCatalog, key);
    entries = *now;
  }

  // A new DSS (or the one before, as it was).
  std::optional<PdfDict> dss;
  const std::string_view old_dss_value = ValueOf(*old_entries, "/DSS");
  const std::string_view dss_value = ValueOf(entries, "/DSS");
  if (dss_value != old_dss_value) {
    // A changed /DSS must refer to an object new in this update. A dictionary written inline or a
    // reference to an older object is refused.
    const auto ref = take(dss_value);
    if (!ref) return change(C::kDss, "/DSS");
    dss = dict_of(*ref);
  }

  // The form: every entry as before but /Fields, which only grows, and /SigFlags.
  std::vector<PdfRef> new_fields;
  const std::string_view form_value = ValueOf(entries, "/AcroForm");
  // The form can change in two ways: the catalog names another one, or the same reference leads to
  // a rewritten object. The first needs a new object, the second reads the rewritten one.
  const bool form_moved = form_value != Trimmed(old_form_value.value_or(""));
  if (form_moved || form_rewritten) {
    std::optional<PdfDict> old_form, form;
    if (old_form_value) old_form = document_.Resolve(*old_catalog, *old_form_value, prev);
    if (form_moved) {
      const auto ref = take(form_value);
      if (!ref) return change(C::kCatalog, "/AcroForm");
      form = dict_of(*ref);
    } else {
      form = dict_of(*old_form_ref);
    }
    // Without an earlier form the comparison runs against no entries, so a new form may hold only
    // /Fields and /SigFlags.
    const auto old_form_entries =
        old_form ? EntriesOf(*old_form) : std::optional(std::map<std::string, std::string_view>());
    const auto form_entries = EntriesOf(*form);
    if (!old_form_entries || !form_entries) return change(C::kForm);
    if (const std::string key =
            ChangedKey(*old_form_entries, *form_entries, {"/Fields", "/SigFlags"});
        !key.empty())
      return change(C::kForm, key);
    const std::string_view flags = ValueOf(*form_entries, "/SigFlags");
    // The flags may stay as they were or become exactly 3, the bits for "signatures exist" and
    // "append only".
    if (flags != ValueOf(*old_form_entries, "/SigFlags") && flags != "3")
      return change(C::kForm, "/SigFlags");
    const auto old_fields = RefsOf(ValueOf(*old_form_entries, "/Fields"));
    const auto fields = RefsOf(ValueOf(*form_entries, "/Fields"));
    // The old fields must come first and in their old order. From [4 0 R] to [4 0 R 21 0 R] leaves
    // 21 0 R as the new field.
    if (!old_fields || !fields || !StartsWith(*fields, *old_fields))
      return change(C::kForm, "/Fields");
    new_fields.assign(fields->begin() + static_cast<std::ptrdiff_t>(old_fields->size()),
                      fields->end());
  }

  // Each new field: a document timestamp's, its widget on the first page,
  // showing nothing.
  for (const PdfRef field_ref : new_fields) {
    const std::string what = ObjectText(field_ref);
    // The field must itself be new in this update. The reference is spelled out as text because
    // take parses one.
    if (!take(std::to_string(field_ref.number) + " " + std::to_string(field_ref.generation) + " R"))
      return change(C::kAnnotation, what);
    const auto field = EntriesOf(dict_of(field_ref));
    if (!field) return change(C::kAnnotation, what);
    // The list leaves out /AP, /A and /AA, so a new field can bring neither an appearance nor an
    // action.
    if (const std::string key =
            OtherKey(*field, {"/FT", "/T", "/V", "/Type", "/Subtype", "/Rect", "/F", "/P"});
        !key.empty())
      return change(C::kAnnotation, what + " " + key);
    // The widget has to name the signed revision's first page; when none was found, the field is
    // refused.
    if (!IsName(ValueOf(*field, "/FT"), "/Sig") || !IsName(ValueOf(*field, "/Type"), "/Annot") ||
        !IsName(ValueOf(*field, "/Subtype"), "/Widget") || !EmptyRect(ValueOf(*field, "/Rect")) ||
        !page || ParsePdfRef(ValueOf(*field, "/P")) != *page)
      return change(C::kAnnotation, what);
    const auto sig_ref = take(ValueOf(*field, "/V"));
    if (!sig_ref) return change(C::kAnnotation, what + " /V");
    const auto sig = EntriesOf(dict_of(*sig_ref));
    // Only a document timestamp may be added: a dictionary of /Type /Sig, or one with further keys
    // such as /Reason, is refused.
    if (!sig ||
        !OtherKey(*sig, {"/Type", "/Filter", "/SubFilter", "/ByteRange", "/Contents"}).empty() ||
        !IsName(ValueOf(*sig, "/Type"), "/DocTimeStamp"))
      return change(C::kAnnotation, ObjectText(*sig_ref));
  }

  // The first page: every entry as before but /Annots, which only gains the
  // new fields' widgets.
  if (page_rewritten) {
    const auto old_page = document_.Object(*page, prev);
    const auto old_page_entries = old_page ? EntriesOf(*old_page) : std::nullopt;
    const auto page_entries = EntriesOf(dict_of(*page));
    if (!old_page_entries || !page_entries) return change(C::kPage);
    if (const std::string key = ChangedKey(*old_page_entries, *page_entries, {"/Annots"});
        !key.empty())
      return change(C::kPage, key);
    const auto old_annots = RefsOf(ValueOf(*old_page_entries, "/Annots"));
    const auto annots = RefsOf(ValueOf(*page_entries, "/Annots"));
    // Existing annotations keep their place and order, as the form's fields do; what follows them
    // must be fields accepted above.
    if (!old_annots || !annots || !StartsWith(*annots, *old_annots))
      return change(C::kPage, "/Annots");
    for (auto it = annots->begin() + static_cast<std::ptrdiff_t>(old_annots->size());
         it != annots->end(); ++it) {
      if (std::find(new_fields.begin(), new_fields.end(), *it) == new_fields.end())
        return change(C::kAnnotation, ObjectText(*it));
    }
  }

  // The DSS: certificates and revocation data, each a stream of its own, and
  // everything an earlier DSS named still named.
  if (dss) {
    const auto dss_entries = EntriesOf(*dss);
    if (!dss_entries || !IsName(ValueOf(*dss_entries, "/Type"), "/DSS"))
      return change(C::kDss, "/Type");
    if (const std::string key =
            OtherKey(*dss_entries, {"/Type", "/Certs", "/CRLs", "/OCSPs", "/VRI"});
        !key.empty())
      return change(C::kDss, key);
    // What the earlier DSS named, array by array.
    std::map<std::string, std::vector<PdfRef>> earlier;
    // Each reference is packed into one number, the object number in the upper 32 bits and the
    // generation in the lower.
    std::set<std::uint64_t> earlier_refs;
    auto note = [&earlier_refs](const std::vector<PdfRef>& refs) {
      for (const PdfRef ref : refs)
        earlier_refs.insert(std::uint64_t{ref.number} << 32 | ref.generation);
    };
    std::optional<PdfDict> old_vri;
    std::optional<std::map<std::string, std::string_view>> old_vri_entries;
    if (!old_dss_value.empty()) {
      const auto old_dss = document_.Resolve(*old_catalog, old_dss_value, prev);
      const auto old = old_dss ? EntriesOf(*old_dss) : std::nullopt;
      // If the earlier DSS cannot be read, nothing can show that its data is still named, so this
      // counts as dropped.
      if (!old) return change(C::kDssDropped);
      for (const char* key : {"/Certs", "/CRLs", "/OCSPs"}) {
        const auto refs = RefsOf(ValueOf(*old, key));
        if (!refs) return change(C::kDssDropped, key);
        note(*refs);
        earlier[key] = *refs;
      }
      if (const std::string_view vri = ValueOf(*old, "/VRI"); !vri.empty()) {
        old_vri = document_.Resolve(*old_dss, vri, prev);
        if (old_vri) old_vri_entries = EntriesOf(*old_vri);
        if (!old_vri_entries) return change(C::kDssDropped, "/VRI");
        for (const auto& [key, value] : *old_vri_entries) {
          const auto entry = document_.Resolve(*old_vri, value, prev);
          const auto entry_entries = entry ? EntriesOf(*entry) : std::nullopt;
          if (!entry_entries) return change(C::kDssDropped, "/VRI " + key);
          for (const char* list : {"/Cert", "/CRL", "/OCSP"}) {
            const auto refs = RefsOf(ValueOf(*entry_entries, list));
            if (!refs) return change(C::kDssDropped, "/VRI " + key);
            note(*refs);
            // Lists are kept under a combined key, such as "/VRI /AB12 /Cert", so each is later
            // compared with its own successor.
            earlier["/VRI " + key + " " + list] = *refs;
          }
        }
      }
    }
    // Each reference a new stream of this update holding DER and nothing
    // else, or one an earlier DSS named.
    std::set<std::uint32_t> streams;
    auto streams_ok = [&](const std::vector<PdfRef>& refs) {
      for (const PdfRef ref : refs) {
        if (earlier_refs.count(std::uint64_t{ref.number} << 32 | ref.generation) != 0) continue;
        // One stream may be named both in /Certs and in a /VRI entry. take would fail the second
        // time, so numbers already accepted are remembered.
        if (streams.count(ref.number) != 0) continue;
        if (!take(std::to_string(ref.number) + " " + std::to_string(ref.generation) + " R"))
          return false;
        const auto stream = EntriesOf(dict_of(ref));
        // With /Length as the only key there can be no /Filter, so the data stands in the file as
        // it is. with_data rules out a plain dictionary.
        if (!stream || !OtherKey(*stream, {"/Length"}).empty() || with_data.count(ref.number) == 0)
          return false;
        streams.insert(ref.number);
      }
      return true;
    };
    auto covers = [](const std::vector<PdfRef>& refs, const std::vector<PdfRef>& earlier_list) {
      // Order does not matter here, unlike for /Fields and /Annots: each earlier reference only
      // has to appear somewhere in the new list.
      return std::all_of(earlier_list.begin(), earlier_list.end(), [&refs](PdfRef ref) {
        return std::find(refs.begin(), refs.end(), ref) != refs.end();
      });
    };
    for (const char* key : {"/Certs", "/CRLs", "/OCSPs"}) {
      const auto refs = RefsOf(ValueOf(*dss_entries, key));
      if (!refs || !streams_ok(*refs)) return change(C::kDss, key);
      // Without an earlier DSS, earlier[key] creates an empty list, which any new list covers.
      if (!covers(*refs, earlier[key])) return change(C::kDssDropped, key);
    }
    std::set<std::string> vri_keys;
    if (const std::string_view vri_value = ValueOf(*dss_entries, "/VRI"); !vri_value.empty()) {
      std::optional<PdfDict> vri;
      // An inline dictionary lies inside an object already taken, so there is nothing to cross
      // off. A reference must lead to a new object; an older one is refused.
      if (Trimmed(vri_value).substr(0, 2) == "<<") {
        vri = document_.Resolve(*dss, vri_value, revision);
      } else if (const auto ref = take(vri_value)) {
        vri = dict_of(*ref);
      }
      const auto vri_entries = vri ? EntriesOf(*vri) : std::nullopt;
      if (!vri_entries) return change(C::kDss, "/VRI");
      for (const auto& [key, value] : *vri_entries) {
        std::optional<PdfDict> entry;
        if (Trimmed(value).substr(0, 2) == "<<") {
          entry = document_.Resolve(*vri, value, revision);
        } else if (const auto ref = take(value)) {
          entry = dict_of(*ref);
        }
        const auto entry_entries = entry ? EntriesOf(*entry) : std::nullopt;
        if (!entry_entries ||
            !OtherKey(*entry_entries, {"/Type", "/Cert", "/CRL", "/OCSP", "/TU"}).empty())
          return change(C::kDss, "/VRI " + key);
        for (const char* list : {"/Cert", "/CRL", "/OCSP"}) {
          const auto refs = RefsOf(ValueOf(*entry_entries, list));
          if (!refs || !streams_ok(*refs)) return change(C::kDss, "/VRI " + key);
          // Compared with the list under the same key in the earlier /VRI; a key that is new there
          // has an empty list to cover.
          if (!covers(*refs, earlier["/VRI " + key + " " + list]))
            return change(C::kDssDropped, "/VRI " + key);
        }
        vri_keys.insert(key);
      }
    }
    if (old_vri_entries) {
      for (const auto& [key, value] : *old_vri_entries) {
        // The loop above sees only keys that are still there, so one that vanished is found here,
        // also when the new DSS has no /VRI at all.
        if (vri_keys.count(key) == 0) return change(C::kDssDropped, "/VRI " + key);
      }
    }
  }

  // Each accepted object was erased by take, so any left over is one that nothing judged above
  // refers to. The lowest number is the one reported.
  if (added.empty()) return {};
  // An object stream or cross-reference stream among them is named as such.
  const PdfRef first = added.begin()->second;
  const std::string_view type = Trimmed(dict_of(first).Get("/Type").value_or(""));
  if (PdfNameIs(type, "/ObjStm")) return change(C::kObjectStream, ObjectText(first));
  if (PdfNameIs(type, "/XRef")) return change(C::kXrefStream, ObjectText(first));
  return change(C::kAdded, ObjectText(first));
}

}  // namespace fm
