// The data file every report carries: dump's record of the blocks the report
// was made from, and what the report job added to them. One place for both its
// writer (the report) and its readers (validation), including the bounds a
// file from outside is read within.
#pragma once

#include <cstddef>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "platform/LocaleClock.h"
#include "record/DumpRecord.h"

namespace fm {

// The name-tree key under which a report's catalog lists its data file; the
// file name a reader shows is the Filespec's own (the report's stem + ".json").
inline constexpr std::string_view kReportDataKey = "FrostmarkReportData";
inline constexpr std::string_view kReportDataMime = "application/json";
inline constexpr std::string_view kReportDataDescription =
    "Measurement data of this report (frostmark-cli dump --json, schema 1)";
// Largest data file a reader inflates; the record of eight zones is some 4 KiB.
inline constexpr std::size_t kMaxReportDataBytes = 256 << 10;

// What the report job adds to the record.
struct ReportFacts {
  std::string report_number;   // as the page shows it (UTF-8)
  std::string file_name_stem;  // the proposed file name, without its extension
  std::string language;        // "en" or "ru": the page's language
  bool simulated = false;      // the blocks came from the simulated indicator
};

// DumpRecord of blocks, then "report_number", "file_name_stem", "language"
// and "simulated".
nlohmann::ordered_json ReportDataRecord(const IndicatorBlocks& blocks, const LocaleClock& clock,
                                        const ReportFacts& facts);

// The data file's text read back: an object with "schema" 1, or nothing when
// it is not JSON, nests deeper than a record does, or is of another schema.
std::optional<nlohmann::ordered_json> ParseReportData(std::string_view text);

}  // namespace fm
