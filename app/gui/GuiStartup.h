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

// The desktop session (app/DesktopSession.h) on Qt: creates the application,
// the two forms (the main window starts the worker), runs the window loop until
// the worker's end closes the main window, and returns the session's status.
// Qt's own options come before any "--". Where no display can be reached it ends
// the process with kExitNoDisplay and one line on stderr (app/gui/NoDisplay.h);
// -h/--help and -V/--version need none. Without a bus (hid null) no indicator
// is ever found.
int RunGui(int argc, char** argv, HidBus* hid, const GuiProgram& program);

}  // namespace fm
