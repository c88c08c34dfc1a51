// GUI start-up on Windows: the toolkit's part of the desktop session
// (app/DesktopSession.h): WorkerFrm (which starts the job), the message loop.
// LogoFrm's logo and save dialog are the job's own.
#include "app/win32/Win32Startup.h"

// clang-format off
#include <windows.h>  // first: the other Windows headers build on it
// clang-format on
#include <commctrl.h>
#include <objbase.h>

#include <cstdio>

#include "app/DesktopSession.h"
#include "app/win32/Main.h"
#include "platform/LocaleClock.h"
#include "platform/ProgramStart.h"
#include "platform/TextConversion.h"
#include "platform/win32/Win32UserServices.h"
#include "platform/win32/Win32WindowThread.h"

namespace fm {
namespace {

class Win32Desktop final : public DesktopToolkit {
 public:
  ~Win32Desktop() override {
    if (com_started_) ::CoUninitialize();
  }

  std::vector<std::string> Arguments() override { return ProgramArguments(0, nullptr); }

  // The Windows desktop is always there.
  std::vector<std::string> StartWindows(const UsageStatus& /*usage_status*/) override {
    // The dialogs in the system's current look, and COM for the shell's dialogs.
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_STANDARD_CLASSES};
    ::InitCommonControlsEx(&controls);
    com_started_ = SUCCEEDED(::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED));
    return Arguments();
  }

  bool PrintOutput(const std::string& text) override { return Print(text, stdout); }
  void PrintError(const std::string& text) override { Print(text, stderr); }
  // A GUI program has no console of its own: started from the desktop, or with
  // files dropped on it, nobody would read standard error.
  bool ErrorsReachUser() override { return false; }

  void UseLanguage(int /*language*/) override {}  // the system's dialogs speak its own
  WindowThread& Window() override { return window_; }
  UserServices& User() override { return user_; }

  void RunBusyWindow(Job& job) override {
    TWorkerFrm WorkerFrm(job);  // the job runs from here on
    user_.SetOwner(WorkerFrm.Handle());
    WorkerFrm.Show();
    MSG message{};
    while (::GetMessageW(&message, nullptr, 0, 0) > 0) {
      ::TranslateMessage(&message);
      ::DispatchMessageW(&message);
    }
    user_.SetOwner(nullptr);
  }

  void ShowError(const std::string& message) override {
    ::MessageBoxW(nullptr, Utf8ToWide(message).c_str(), L"Frostmark-MU", MB_OK | MB_ICONERROR);
  }

 private:
  // Text for the console of whoever started the program, if there is one.
  static bool Print(const std::string& text, FILE* stream) {
    const DWORD which = stream == stdout ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE;
    const HANDLE handle = ::GetStdHandle(which);
    if ((handle == nullptr || handle == INVALID_HANDLE_VALUE) &&
        ::AttachConsole(ATTACH_PARENT_PROCESS)) {
      std::freopen("CONOUT$", "w", stream);
    }
    return std::fputs(text.c_str(), stream) >= 0 && std::fflush(stream) == 0;
  }

  Win32WindowThread window_;
  Win32UserServices user_;
  bool com_started_ = false;
};

}  // namespace

int RunWin32Gui(HidBus* hid, const Win32Program& program) {
  UseBinaryStandardStreams();
  Win32Desktop toolkit;
  const SystemLocaleClock clock;
  return RunDesktopSession({program.name, program.usage, hid}, toolkit, clock);
}

}  // namespace fm
