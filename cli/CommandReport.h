// frostmark-cli report: the GUI's job without a display.
#pragma once

#include <ostream>
#include <string>

namespace fm {
class HidBus;
}

namespace fm::cli {

struct ReportOptions {
  std::string output;  // the report's path; empty: the proposed name plus .pdf here
  bool open = false;   // hand the saved report to the desktop's viewer
};

// Finds the indicator on hid, reads it, composes, seals and saves the report.
// Prints the saved path on out, or the result message on err. Returns 0 when
// saved, the result code (1, 2, 3, 6) when the indicator failed, 7 when the
// file could not be written; throws what ended the job by an error.
int RunReport(HidBus& hid, const ReportOptions& options, std::ostream& out, std::ostream& err);

}  // namespace fm::cli
