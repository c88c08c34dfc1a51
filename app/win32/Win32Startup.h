// The Windows GUI program's start-up, shared by frostmark.exe (the real
// indicator) and frostmark-demo.exe (the simulated one).
#pragma once

#include <string>

namespace fm {

class HidBus;

// Which of the two programs runs: its name, as --version prints it, and the
// text --help prints.
struct Win32Program {
  const char* name;
  std::string usage;
};

// The desktop session (app/DesktopSession.h) on the Windows API: returns its
// status. A usage error shows in a message box (a GUI program has no console
// of its own). Without a bus (hid null) no indicator is ever found.
int RunWin32Gui(HidBus* hid, const Win32Program& program);

}  // namespace fm
