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

// Reads the command line ([--language en|ru] [-h | --help] [-V | --version]
// [REPORT]), makes WorkerFrm (which starts the job), runs the message loop until
// the job's end closes it, and returns 0; 64 with a message on standard error
// for a command line it cannot use. Without a bus (hid null) no indicator is
// ever found.
int RunWin32Gui(HidBus* hid, const Win32Program& program);

}  // namespace fm
