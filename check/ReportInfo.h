// What a report says of itself: in its document information its number (the
// title) and when it was made, and the data file it carries (record/ReportData.h).
// Shown beside the verdict of a valid report. The file comes from outside:
// every value is bounded and may be missing.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "pdfread/PdfDocument.h"
#include "seal/ReportMarking.h"

namespace fm {

struct ReportInfo {
  std::string number;                   // /Title, at most 64 bytes; empty when missing
  std::optional<std::int64_t> created;  // /CreationDate as a Unix time
  // Made from a simulated indicator: the Subject or the private entry of any
  // revision's document information says so.
  bool simulated = false;
  // The data file, found through the catalog's /Names /EmbeddedFiles tree;
  // nothing for a report without one (made by an earlier version) or one that
  // cannot be read within its bounds.
  std::optional<nlohmann::ordered_json> data;
};

// The document information: the dictionary the newest trailer's /Info names,
// found through the cross-reference, and the data file its /Root lists. A date
// without a zone counts as UTC, as this program writes it. Nothing when the structure cannot be
// followed. The marking of a simulated report is looked for in every revision, so that an update
// appended later cannot hide it.
ReportInfo ReadReportInfo(PdfDocument& document);

// The same for PDF bytes in memory.
ReportInfo ParseReportInfo(std::string_view pdf);

}  // namespace fm
