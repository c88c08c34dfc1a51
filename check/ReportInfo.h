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

namespace fm {

struct ReportInfo {
  std::string number;                   // /Title, at most 64 bytes; empty when missing
  std::optional<std::int64_t> created;  // /CreationDate as a Unix time
  // The data file, found through the catalog's /Names /EmbeddedFiles tree;
  // nothing for a report without one (made by an earlier version) or one that
  // cannot be read within its bounds.
  std::optional<nlohmann::ordered_json> data;
  std::string subject;  // /Subject, at most 128 bytes (a simulated indicator's report says so)
};

// The document information: the dictionary the newest trailer's /Info names,
// found through the cross-reference, and the data file its /Root lists. A date
// without a zone counts as UTC, as this program writes it. Nothing when the
// structure cannot be followed.
ReportInfo ReadReportInfo(PdfDocument& document);

// The same for PDF bytes in memory.
ReportInfo ParseReportInfo(std::string_view pdf);

}  // namespace fm
