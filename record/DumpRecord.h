// The measurement data as one record, decoded once for everyone who shows it:
// dump's two forms, and the data file every report carries. Also the small
// formatter the record and dump's text form use.
#pragma once

#include <cstdio>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "model/Blocks.h"
#include "platform/LocaleClock.h"

namespace fm {

// The indicator's blocks as they were read.
struct IndicatorBlocks {
  device_info_t info{};
  device_config_t config{};
  device_counters_t counters{};
  std::optional<std::wstring> hid_serial;  // the HID entry's serial number, if it had one
};

// snprintf into a short string (a number, a time).
inline std::string ShortPrintf(const char* format, auto... values) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, format, values...);
  return buffer;
}

// The record of blocks: identity, times (unset: null; else the Unix time, UTC
// and clock's local time, ISO 8601), settings, each zone in use with its
// limit, counters and verdict, and the raw blocks as hex ("schema": 1).
nlohmann::ordered_json DumpRecord(const IndicatorBlocks& blocks, const LocaleClock& clock);

// The record as dump --json prints it and the report carries it: indented by
// two, with a final line end.
std::string RecordText(const nlohmann::ordered_json& record);

}  // namespace fm
