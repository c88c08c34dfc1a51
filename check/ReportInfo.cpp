// The document information through the shared PDF reader.
#include "check/ReportInfo.h"

namespace fm {
namespace {

constexpr std::size_t kMaxNumber = 64;

bool SaysSimulated(const PdfDict& info) {
  if (info.Get(std::string("/") + kSimulatedKey).value_or("") == "true") return true;
  const auto subject = DecodePdfString(info.Get("/Subject").value_or(""), 64);
  return subject && *subject == kSimulatedSubject;
}

}  // namespace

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
    for (std::size_t revision = 0; revision < document.Revisions() && !info.simulated; ++revision) {
      const PdfDict& older = document.Trailer(revision);
      const auto at = document.Resolve(older, older.Get("/Info").value_or(""), revision);
      info.simulated = at && SaysSimulated(*at);
    }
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
    return {};
  }
}

}  // namespace fm
