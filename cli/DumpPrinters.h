// dump's two forms of its record (record/DumpRecord.h): text for a person, one
// JSON object for a program.
#pragma once

#include <nlohmann/json.hpp>
#include <ostream>

namespace fm::cli {

// Aligned sections (Indicator, Times, Settings, Zones, Raw blocks), names from
// outside escaped.
void PrintDumpText(const nlohmann::ordered_json& record, std::ostream& out);
// The record as it is, indented by two.
void PrintDumpJson(const nlohmann::ordered_json& record, std::ostream& out);

}  // namespace fm::cli
