// One run of a desktop program (frostmark, frostmark-demo), the same whatever
// toolkit draws its windows: the command line through the GUI options table,
// --help and --version, usage errors (in a message box where no terminal would
// show them), the language, the request (signed with the stored identity, each
// REPORT validated, or the reports picked in the open-file dialog), the job, and
// the error that ended it. A toolkit (app/gui: Qt, app/win32: the Windows API)
// brings only what is its own: the window system, the busy window, the window
// thread and the user services.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "app/Job.h"

namespace fm {

class HidBus;

class DesktopToolkit {
 public:
  virtual ~DesktopToolkit() = default;

  // The command line after the program's name, as given.
  virtual std::vector<std::string> Arguments() = 0;
  // Starts the window system and returns the arguments it left to the program
  // (a toolkit may take options of its own out). Where no window can be shown
  // the toolkit ends the process: with usage_status(the program's arguments)
  // when that is not 0 (a command line that is no use said as such, without
  // a display too), else saying why itself, with kExitNoDisplay. A toolkit
  // that cannot tell its own options from the program's leaves it at the latter.
  using UsageStatus = std::function<int(const std::vector<std::string>&)>;
  virtual std::vector<std::string> StartWindows(const UsageStatus& usage_status) = 0;

  // Writes text to standard output; false (errno set) when it could not be
  // written all. To standard error, as far as it goes.
  virtual bool PrintOutput(const std::string& text) = 0;
  virtual void PrintError(const std::string& text) = 0;
  // Whether what goes to standard error reaches a person (a terminal).
  virtual bool ErrorsReachUser() = 0;

  // After StartWindows: the toolkit's own texts (its dialogs' buttons) in language.
  virtual void UseLanguage(int language) = 0;
  virtual WindowThread& Window() = 0;
  virtual UserServices& User() = 0;
  // Makes and shows the busy window, whose making starts job, and runs the
  // window loop until the job's end closes it.
  virtual void RunBusyWindow(Job& job) = 0;
  // A message box for an error (no job window is left then).
  virtual void ShowError(const std::string& message) = 0;
};

// Which program runs: its name (as --version prints it and errors start), the
// text --help prints, and its indicator's bus (none: no indicator is found).
struct DesktopProgram {
  const char* name;
  std::string usage;
  HidBus* hid = nullptr;
};

// The program's run: returns its exit status (0 once the job ran, whatever
// its result; kExitUsage for a command line it cannot use;
// kExitOutputNotWritten when --help or --version could not be written).
int RunDesktopSession(const DesktopProgram& program, DesktopToolkit& toolkit,
                      const LocaleClock& clock);

}  // namespace fm
