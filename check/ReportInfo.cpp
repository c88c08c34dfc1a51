// The document information and the data file through the shared PDF reader.
#include "check/ReportInfo.h"

#include "record/ReportData.h"

namespace fm {
namespace {

// Passed as the limit when decoding both the title that becomes the report number and each key in
// the name tree.
constexpr std::size_t kMaxNumber = 64;
constexpr std::size_t kMaxSubject = 128;
// A flat name tree's pairs looked at; a report lists one file.
constexpr std::size_t kMaxNames = 64;

// The value kReportDataKey names in a name tree's flat /Names array
// "[ (key) N G R ... ]": the reference as written, or nothing.
std::optional<std::string_view> DataFileRef(std::string_view names) {
  std::size_t pos = SkipPdfSpace(names, 0);
  if (pos >= names.size() || names[pos] != '[') return std::nullopt;
  pos = SkipPdfSpace(names, pos + 1);
  // Stops at the closing bracket, at the end of the text or after 64 pairs. A key whose end cannot
  // be found abandons the search, while one that merely fails to decode is passed over.
  for (std::size_t pair = 0; pair < kMaxNames && pos < names.size() && names[pos] != ']'; ++pair) {
    const auto key_end = PdfObjectEnd(names, pos);
    if (!key_end) return std::nullopt;
    const auto key = DecodePdfString(names.substr(pos, *key_end - pos), kMaxNumber);
    // The value: "N G R" as three tokens, or any one object (not ours).
    const std::size_t value_at = SkipPdfSpace(names, *key_end);
    // Probes three tokens ahead: for "(key) 12 0 R" the third is "R" and end lies just past it.
    std::size_t end = value_at;
    NextPdfToken(names, end);
    NextPdfToken(names, end);
    const bool is_ref = NextPdfToken(names, end) == "R";
    if (!is_ref) {
      // The probe may have stopped inside this object or run into the next pair, so the end is
      // measured again from value_at.
      const auto other_end = PdfObjectEnd(names, value_at);
      if (!other_end) return std::nullopt;
      end = *other_end;
    }
    // The result is a slice of names, not a copy, so the text behind names must outlive it.
    if (key && *key == kReportDataKey && is_ref) return names.substr(value_at, end - value_at);
    pos = SkipPdfSpace(names, end);
  }
  return std::nullopt;
}

// catalog -> /Names -> /EmbeddedFiles -> the Filespec -> /EF -> /F, inflated.
std::optional<nlohmann::ordered_json> ReadReportData(PdfDocument& document,
                                                     const PdfDict& trailer) {
  // Each step resolves a reference together with the dictionary it was found in. The first step
  // that yields nothing ends the walk without data.
  const auto catalog = document.Resolve(trailer, trailer.Get("/Root").value_or(""));
  if (!catalog) return std::nullopt;
  const auto names = document.Resolve(*catalog, catalog->Get("/Names").value_or(""));
  if (!names) return std::nullopt;
  const auto tree = document.Resolve(*names, names->Get("/EmbeddedFiles").value_or(""));
  if (!tree) return std::nullopt;
  const auto ref = DataFileRef(tree->Get("/Names").value_or(""));
  if (!ref) return std::nullopt;
  const auto spec = document.Resolve(*tree, *ref);
  if (!spec) return std::nullopt;
  const auto ef = document.Resolve(*spec, spec->Get("/EF").value_or(""));
  if (!ef) return std::nullopt;
  const auto stream = document.Resolve(*ef, ef->Get("/F").value_or(""));
  if (!stream || !stream->at) return std::nullopt;
  return ParseReportData(document.Stream(*stream, kMaxReportDataBytes));
}

bool SaysSimulated(const PdfDict& info) {
  if (info.Get(std::string("/") + kSimulatedKey).value_or("") == "true") return true;
  const auto subject = DecodePdfString(info.Get("/Subject").value_or(""), 64);
  return subject && *subject == kSimulatedSubject;
}

}  // namespace

// Fields are filled one after another and a reader exception ends the filling, keeping what is
// already set. The data file comes last, so a failure there costs no other field. Without an
// information dictionary in trailer 0, neither the simulated mark nor the data is looked for.
ReportInfo ReadReportInfo(PdfDocument& document) {
  ReportInfo info;
  try {
    const PdfDict& trailer = document.Trailer(0);
    const auto dict = document.Resolve(trailer, trailer.Get("/Info").value_or(""));
    if (!dict) return info;
    if (const auto title = DecodePdfString(dict->Get("/Title").value_or(""), kMaxNumber))
      info.number = *title;
    if (const auto date = DecodePdfString(dict->Get("/CreationDate").value_or(""), 64))
      info.created = ParsePdfDate(*date);
    // One marked revision is enough: if only revision 2 of three is marked, 0 and 1 leave the flag
    // false and 2 sets it.
    for (std::size_t revision = 0; revision < document.Revisions() && !info.simulated; ++revision) {
      const PdfDict& older = document.Trailer(revision);
      const auto at = document.Resolve(older, older.Get("/Info").value_or(""), revision);
      info.simulated = at && SaysSimulated(*at);
    }
    info.data = ReadReportData(document, trailer);
  } catch (const PdfStructureError&) {
  } catch (const EStreamError&) {
  }
  return info;
}

ReportInfo ParseReportInfo(std::string_view pdf) {
  MemoryPdfSource source(pdf);
  try {
    PdfDocument document(source);
    return ReadReportInfo(document);
  } catch (const PdfStructureError&) {
    // Reached only when constructing the document throws, since ReadReportInfo catches its own
    // structure errors. The caller gets the same empty result as for a PDF without information.
    return {};
  }
}

}  // namespace fm
