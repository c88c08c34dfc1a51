// The command line of frostmark and frostmark-demo: [--language en|ru]
// [-h | --help] [-V | --version] [REPORT], read once by the options table's
// parser (cmdline/GuiUsage.h) after Qt has taken its own options; "--" ends
// Qt's options as well as ours.
#pragma once

#include <string>
#include <vector>

#include "app/Texts.h"

namespace fm {

struct GuiCommandLine {
  bool help = false;
  bool version = false;
  int language = kEnglish;
  std::string report;  // a report to validate (the bytes given), or empty
};

// -h/--help or -V/--version before any "--": asked before the window system is
// started (it needs a display) and before Qt has taken its options out, so it
// looks for the words themselves.
enum class InfoRequest { kNone, kHelp, kVersion };
InfoRequest FindInfoRequest(int argc, char** argv);

// argv[0..argc) split at the first "--": what Qt may look at (the program's
// name and everything before "--"), and the rest ("--" and what follows it).
struct QtArguments {
  std::vector<char*> qt;    // with a null pointer after the last, as argv has
  int qt_count = 0;         // the count Qt's application takes and updates
  std::vector<char*> rest;  // "--" and after; empty without "--"
};
QtArguments SplitAtEndOfOptions(int argc, char** argv);

// Parses what Qt left of the arguments and the rest after it (argv without the
// program name). False with a one-line message for anything else than the
// synopsis: an unknown option, a language that is not en or ru, more than one
// REPORT.
bool ParseGuiCommandLine(const std::string& program, const std::vector<std::string>& args,
                         GuiCommandLine& line, std::string& error);

}  // namespace fm
