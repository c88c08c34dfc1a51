// frostmark-cli report: the GUI's job without a display.
#pragma once

#include <ostream>

#include "app/JobRequest.h"

namespace fm {
class HidBus;
}

namespace fm::cli {

// Runs the report request on hid: finds the indicator, reads it, composes,
// seals and saves the report to the request's target. Prints the saved path
// on out (a stream target: nothing more), or the result message on err.
// Returns 0 when saved, the result code (1, 2, 3, 6) when the indicator
// failed, 7 when the report could not be written or the file exists and the
// target does not allow replacing it, 74 when the stream target could not be
// written (main says why); throws what ended the job by an error.
int RunReport(HidBus& hid, const JobRequest& request, std::ostream& out, std::ostream& err);

struct CommandLine;
// report: the request of the line's target and signing, run on the line's bus
// (the scenario's, else the real one). -o - never writes to a terminal.
int ReportCommand(const CommandLine& line, std::ostream& err);

}  // namespace fm::cli
