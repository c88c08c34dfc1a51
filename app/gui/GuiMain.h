// The GUI program's start-up, shared by frostmark (the real indicator) and
// frostmark-demo (the simulated one).
#pragma once

namespace fm {

class HidBus;

// Creates the application, the two forms (the main window starts the worker),
// runs the window loop until the worker's end closes the main window, and
// returns 0; or returns 64 at once, with a message on stderr, for a command line
// it cannot use. The language is --language's or the environment's. Without a
// bus (hid null) no indicator is ever found.
int RunGui(int argc, char** argv, HidBus* hid);

}  // namespace fm
