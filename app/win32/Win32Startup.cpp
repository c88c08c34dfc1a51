// GUI start-up on Windows: the command line, WorkerFrm (which starts the job),
// the message loop. LogoFrm's logo and save dialog are the job's own.
#include "app/win32/Win32Startup.h"

// clang-format off
#include <windows.h>  // first: the other Windows headers build on it
// clang-format on
#include <commctrl.h>
#include <objbase.h>

#include <cstdio>
#include <exception>
#include <optional>
#include <string_view>
#include <vector>

#include "app/Job.h"
#include "app/Language.h"
#include "app/win32/Main.h"
#include "cmdline/GuiUsage.h"
#include "platform/Exception.h"
#include "platform/LocaleClock.h"
#include "platform/ProgramStart.h"
#include "platform/TextConversion.h"
#include "platform/win32/Win32UserServices.h"
#include "platform/win32/Win32WindowThread.h"

namespace fm {
namespace {

struct CommandLine {
  bool help = false;
  bool version = false;
  std::optional<std::string> language;
  std::string report;
};

// false with a message for an unknown option, a missing value or a second operand.
bool Parse(const std::vector<std::string>& arguments, CommandLine& line, std::string& error) {
  bool options = true;
  bool have_report = false;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string_view arg = arguments[i];
    if (options && arg == "--") {
      options = false;
    } else if (options && (arg == "-h" || arg == "--help")) {
      line.help = true;
    } else if (options && (arg == "-V" || arg == "--version")) {
      line.version = true;
    } else if (options && arg == "--language") {
      if (i + 1 == arguments.size()) {
        error = "option '--language' needs a value";
        return false;
      }
      line.language = arguments[++i];
    } else if (options && arg.starts_with("--language=")) {
      line.language = std::string(arg.substr(11));
    } else if (options && arg.size() > 1 && arg[0] == '-') {
      error = "unknown option '" + std::string(arg) + "'";
      return false;
    } else if (have_report) {
      error = "unexpected argument '" + std::string(arg) + "'";
      return false;
    } else {
      line.report = std::string(arg);
      have_report = true;
    }
  }
  return true;
}

// A GUI program has no console of its own: text for --help goes to the
// console of whoever started it, if there is one.
void Print(const std::string& text, FILE* stream) {
  const DWORD which = stream == stdout ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE;
  const HANDLE handle = ::GetStdHandle(which);
  if ((handle == nullptr || handle == INVALID_HANDLE_VALUE) &&
      ::AttachConsole(ATTACH_PARENT_PROCESS)) {
    std::freopen("CONOUT$", "w", stream);
  }
  std::fputs(text.c_str(), stream);
  std::fflush(stream);
}

void ShowException(const std::string& message) {
  ::MessageBoxW(nullptr, Utf8ToWide(message).c_str(), L"Frostmark-MU", MB_OK | MB_ICONERROR);
}

}  // namespace

int RunWin32Gui(HidBus* hid, const Win32Program& program) {
  UseBinaryStandardStreams();
  CommandLine line;
  std::string error;
  if (!Parse(ProgramArguments(0, nullptr), line, error)) {
    Print(std::string(program.name) + ": " + error + "\n", stderr);
    return 64;
  }
  if (line.help) {
    Print(program.usage, stdout);
    return 0;
  }
  if (line.version) {
    Print(GuiVersionText(program.name), stdout);
    return 0;
  }
  const std::optional<int> language = ChooseLanguage(line.language);
  if (!language) {
    Print(std::string(program.name) + ": --language is en or ru\n", stderr);
    return 64;
  }

  // The dialogs in the system's current look, and COM for the shell's dialogs.
  INITCOMMONCONTROLSEX controls{sizeof controls, ICC_STANDARD_CLASSES};
  ::InitCommonControlsEx(&controls);
  const HRESULT com = ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  try {
    Win32WindowThread window;
    Win32UserServices user;
    SystemLocaleClock clock;
    JobRequest request = line.report.empty() ? ReportRequest({}, *language)
                                             : ValidateRequest({{line.report}}, *language);
    request.sign = true;
    Job job(window, user, clock, hid, std::move(request));

    TWorkerFrm WorkerFrm(job);  // the job runs from here on
    user.SetOwner(WorkerFrm.Handle());
    WorkerFrm.Show();
    MSG message{};
    while (::GetMessageW(&message, nullptr, 0, 0) > 0) {
      ::TranslateMessage(&message);
      ::DispatchMessageW(&message);
    }

    // An error that ended the job would otherwise end the program without a word.
    const JobOutcome outcome = job.Wait();
    if (outcome.failure && outcome.failure.kind != JobFailure::Kind::kCannotSign)
      ShowException(outcome.failure.message);
  } catch (...) {
    ShowException(ExceptionMessage(std::current_exception()));
  }
  if (SUCCEEDED(com)) ::CoUninitialize();
  return 0;
}

}  // namespace fm
