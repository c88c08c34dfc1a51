// frostmark-cli dump: the indicator's three blocks, decoded, as text or JSON.
#pragma once

#include <ostream>

#include "app/JobRequest.h"
#include "platform/LocaleClock.h"

namespace fm {
class HidBus;
}

namespace fm::cli {

// Runs the dump request on hid: finds the indicator (the request's serial, else
// the first) and reads it as the report job would, then prints every
// interpreted field on out, as text or (json) as one JSON object: identity,
// times in UTC and in clock's local time, the settings, each zone in use with
// its limit, counter type, allowances, counters and verdict, and the raw blocks
// as hex. A failure prints the result message on err. Returns 0 when dumped
// (also for an indicator that was never started), else the result code (1, 2,
// 3); throws what ended the job by an error.
int RunDump(HidBus& hid, const JobRequest& request, bool json, const LocaleClock& clock,
            std::ostream& out, std::ostream& err);

struct CommandLine;
// dump: the line's bus read and printed with the system's local time.
int DumpCommand(const CommandLine& line, std::ostream& err);

}  // namespace fm::cli
