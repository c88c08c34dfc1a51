// The GUI program's start-up, shared by frostmark (the real indicator) and
// frostmark-demo (the simulated one).
#pragma once

#include <string>

namespace fm {

class HidBus;

// Which of the two programs runs: its name, as --version prints it, and the
// text --help prints.
struct GuiProgram {
  const char* name;
  std::string usage;
};

// Creates the application, the two forms (the main window starts the worker),
// runs the window loop until the worker's end closes the main window, and
// returns 0; or returns 64 at once, with a message on stderr, for a command line
// it cannot use. Where no display can be reached it ends the process with
// kExitNoDisplay and one line on stderr (app/gui/NoDisplay.h). -h/--help and -V/--version print the
// usage or the version on stdout and return 0 without a display (kExitOutputNotWritten and a line
// on stderr when it cannot be written). The language is --language's or the environment's. Without
// a bus (hid null) no indicator is ever found.
int RunGui(int argc, char** argv, HidBus* hid, const GuiProgram& program);

}  // namespace fm
