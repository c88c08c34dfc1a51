// What a report says of itself in its document information: its number (the
// title) and when it was made. Shown beside the verdict of a valid report. The
// file comes from outside: every value is bounded and may be missing.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "seal/PdfDocument.h"

namespace fm {

// How a report made from a simulated indicator says so in its document
// information: the Subject (in ASCII: readers take document information as
// PDFDocEncoding), and since this version also a private entry of its own,
// which no reader shows or edits and which stands ahead of the seal like all
// of the dictionary, so that nobody removes it without breaking the seal.
inline constexpr const char* kSimulatedSubject = "Simulated indicator - not a measurement";
inline constexpr const char* kSimulatedKey = "FrostmarkSimulated";

struct ReportInfo {
  std::string number;                   // /Title, at most 64 bytes; empty when missing
  std::optional<std::int64_t> created;  // /CreationDate as a Unix time
  // Made from a simulated indicator: the Subject or the private entry of any
  // revision's document information says so.
  bool simulated = false;
};

// The document information: the dictionary the newest trailer's /Info names,
// found through the cross-reference. A date without a zone counts as UTC, as
// this program writes it. Nothing when the structure cannot be followed. The
// marking of a simulated report is looked for in every revision, so that an
// update appended later cannot hide it.
ReportInfo ReadReportInfo(PdfDocument& document);

// The same for PDF bytes in memory.
ReportInfo ParseReportInfo(std::string_view pdf);

}  // namespace fm
