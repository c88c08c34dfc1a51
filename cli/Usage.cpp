// Usage and version texts of frostmark-cli.
#include "cli/Usage.h"

#include "resources/Version.h"

namespace fm::cli {

std::string_view UsageText() {
  return R"(Usage:
  frostmark-cli validate FILE...
  frostmark-cli report [--simulate SCENARIO] [--output FILE] [--open]
  frostmark-cli dump   [--simulate SCENARIO] [--json]
  frostmark-cli --help | --version

Reads a Frostmark-MU temperature indicator and writes its sealed one-page PDF
report, or checks a report's seal. The seal is a CRC-32 checksum: it detects
accidental change (a damaged or truncated copy, an edited byte), not a
deliberate forgery, since anyone can recompute it.

Commands:
  validate FILE...  For each FILE print "FILE: Validation successfull!" or
                    "FILE: The report is invalid!". A missing or unreadable
                    file is invalid.
  report            Find the indicator (or the simulated one), read it, compose,
                    seal and save the report; print the saved path. Without
                    --output the report is saved in the current folder under
                    the proposed name (the report number) plus ".pdf".
  dump              Read the indicator's three blocks and print them decoded:
                    identity, times in UTC and local time, every zone with its
                    limit, counter type, allowances, counters and verdict.

Options:
  --simulate SCENARIO  Use the simulated indicator: a scenario file (JSON) or
                       the word "builtin" for the demo indicator.
  --output FILE        Save the report as FILE.
  --open               Open the saved report in the desktop's PDF viewer.
  --json               Print the dump as one JSON object.
  --help               Print this text and exit.
  --version            Print the version and exit.

Exit status:
  0   success (validate: every file is valid; report: saved)
  1   the indicator's configuration or counters could not be read
  2   the indicator did not answer
  3   no indicator found
  5   validate: a file is not a valid report
  6   the indicator was never started (dump still prints it, with status 0)
  7   report: the file could not be written
  64  the command line is wrong
  70  an internal error ended the command (its message follows "frostmark-cli:")
)";
}

std::string VersionText() { return std::string("frostmark-cli ") + kVersionText + "\n"; }

}  // namespace fm::cli
