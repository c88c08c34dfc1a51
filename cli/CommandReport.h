// frostmark-cli report: the GUI's job without a display.
#pragma once

#include <optional>
#include <ostream>
#include <string>

#include "app/Texts.h"

namespace fm {
class HidBus;
}

namespace fm::cli {

struct ReportOptions {
  std::string output;  // the report's path; empty: the proposed name plus .pdf here; "-": out
  bool open = false;   // hand the saved report to the desktop's viewer
  bool force = false;  // an existing regular file at the path may be replaced
  std::optional<std::string> device;  // the indicator's HID serial-number string; none: the first
  int language = kEnglish;            // of the messages and the report's texts
};

// Finds the indicator on hid, reads it, composes, seals and saves the report.
// Prints the saved path on out (with output "-": the report itself), or the
// result message on err. Returns 0 when saved, the result code (1, 2, 3, 6)
// when the indicator failed, 7 when the file could not be written or exists
// and force is not set; throws what ended the job by an error.
int RunReport(HidBus& hid, const ReportOptions& options, std::ostream& out, std::ostream& err);

}  // namespace fm::cli
