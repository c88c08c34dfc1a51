// What dump prints, decoded once for both of its forms: the indicator's blocks
// as one record (the JSON object --json prints), and the small formatter both
// the record and the text form use.
#pragma once

#include <cstdio>
#include <nlohmann/json.hpp>
#include <string>

#include "app/JobOutcome.h"
#include "platform/LocaleClock.h"

namespace fm::cli {

// snprintf into a short string (a number, a time).
inline std::string Printf(const char* format, auto... values) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, format, values...);
  return buffer;
}

// The record of blocks: identity, times (unset: null; else the Unix time, UTC
// and clock's local time, ISO 8601), settings, each zone in use with its
// limit, counters and verdict, and the raw blocks as hex ("schema": 1).
nlohmann::ordered_json DumpRecord(const IndicatorBlocks& blocks, const LocaleClock& clock);

}  // namespace fm::cli
