// frostmark-cli dump: the indicator's three blocks, decoded, as text or JSON.
#pragma once

#include <optional>
#include <ostream>
#include <string>

#include "platform/LocaleClock.h"
#include "platform/siLang.h"

namespace fm {
class HidBus;
}

namespace fm::cli {

struct DumpOptions {
  bool json = false;                  // one JSON object instead of text
  std::optional<std::string> device;  // the indicator's HID serial-number string; none: the first
};

// Finds the indicator on hid (options.device, else the first) and reads it as the report job would,
// then prints every interpreted field on out: identity, times in UTC and in clock's local time, the
// settings, each zone in use with its limit, counter type, allowances, counters and verdict, and
// the raw blocks as hex. A failure prints the result message on err. Returns 0 when dumped (also
// for an indicator that was never started), else the result code (1, 2, 3).
int RunDump(HidBus& hid, const DumpOptions& options, const TsiLang& texts, const LocaleClock& clock,
            std::ostream& out, std::ostream& err);

}  // namespace fm::cli
