// Usage and version texts of frostmark and frostmark-demo.
#include "cmdline/GuiUsage.h"

#include "resources/Version.h"

namespace fm {
namespace {

// The two programs take the same options.
constexpr const char* kOptions = R"(Options:
  --language en|ru  The language of the window, the messages and the report;
                    without it, the language of the environment (Russian
                    gives ru, any other language en).
  -h, --help        Print this text and exit.
  -V, --version     Print the version and exit.

Exit status:
  0   the program ran; its result was shown in a message
  64  the command line is wrong
  69  no display to show the window on (over SSH, from a service): one line
      on stderr says so; frostmark-cli validate FILE checks a report there
)";

}  // namespace

std::string GuiUsageText() {
  return std::string(R"(Usage:
  frostmark [--language en|ru] [-h | --help] [-V | --version] [REPORT]

Without REPORT: finds the Frostmark-MU temperature indicator that is plugged
in, reads it, composes its sealed one-page PDF report and saves it under the
name chosen in the save dialog. With REPORT: checks the PDF file's seal and
says whether it is valid. The seal is a CRC-32 checksum: it detects accidental
change, not a deliberate forgery.

)") + kOptions;
}

std::string DemoUsageText() {
  return std::string(R"(Usage:
  frostmark-demo [--language en|ru] [-h | --help] [-V | --version] [REPORT]

The desktop program frostmark on a simulated indicator built into it, to see
the whole job work without hardware: reads the simulated indicator, composes
its sealed one-page PDF report and saves it under the name chosen in the save
dialog. With REPORT: checks the PDF file's seal and says whether it is valid.
The seal is a CRC-32 checksum: it detects accidental change, not a deliberate
forgery.

)") + kOptions;
}

std::string GuiVersionText(const std::string& program) {
  return program + " " + kVersionText + "\n";
}

}  // namespace fm
