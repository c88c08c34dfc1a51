// What a report says of itself in its document information: its number (the
// title) and when it was made. Shown beside the verdict of a valid report. The
// file comes from outside: every value is bounded and may be missing.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace fm {

struct ReportInfo {
  std::string number;                   // /Title, at most 64 bytes; empty when missing
  std::optional<std::int64_t> created;  // /CreationDate as a Unix time
};

// The document information of the PDF bytes: the dictionary the last trailer's
// /Info names. A date without a zone counts as UTC, as this program writes it.
ReportInfo ParseReportInfo(std::string_view pdf);

// The same for a file, read whole when it is a regular file of at most 16 MiB
// (a report is far smaller); nothing otherwise.
ReportInfo ReadReportInfo(const std::string& path);

}  // namespace fm
