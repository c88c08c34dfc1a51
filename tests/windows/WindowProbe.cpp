// frostmark-window-probe COMMAND: looks at the windows of a frostmark.exe running
// in the same wine prefix, for the GUI tests.
//   texts [TITLE]  prints the texts of the program's dialog (message box or
//             save dialog; TITLE: the dialog of that title, such as the open
//             dialog), one a line; exit 1 while there is none
//   press ok|cancel [TITLE]  presses that button of the dialog
//   record FILE ARG  appends ARG and a newline to FILE (UTF-8): registered as
//                 the PDF viewer, it records what the shell handed it
//   library NAME  loads the library NAME the way Windows looks by default and
//                 prints the path it came from (no program window needed)
// clang-format off
#include <windows.h>  // first: the other Windows headers build on it
// clang-format on

#include <cstdio>
#include <string>
#include <vector>

#include "platform/ProgramStart.h"
#include "platform/TextConversion.h"

namespace {

// The program's dialog: a visible window of the dialog class with that title.
HWND FindDialog(const std::wstring& title) {
  struct Search {
    const std::wstring& title;
    HWND found = nullptr;
  } search{title};
  ::EnumWindows(
      [](HWND window, LPARAM param) -> BOOL {
        auto& wanted = *reinterpret_cast<Search*>(param);
        wchar_t name[64] = {};
        wchar_t text[256] = {};
        ::GetClassNameW(window, name, 64);
        ::GetWindowTextW(window, text, 256);
        if (std::wstring(name) == L"#32770" && text == wanted.title && ::IsWindowVisible(window)) {
          wanted.found = window;
          return FALSE;
        }
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string command = argc > 1 ? argv[1] : "";
  if (command == "record" && argc > 3) {
    // The arguments as the shell passed them, whatever the ANSI code page.
    const std::vector<std::string> arguments = fm::ProgramArguments(argc, argv);
    std::FILE* log = ::_wfopen(fm::Utf8ToWide(arguments[1]).c_str(), L"ab");
    if (log == nullptr) return 1;
    std::fprintf(log, "%s\n", arguments[2].c_str());
    return std::fclose(log) == 0 ? 0 : 1;
  }
  if (command == "library" && argc > 2) {
    const HMODULE library = ::LoadLibraryW(fm::Utf8ToWide(argv[2]).c_str());
    if (library == nullptr) return 1;
    wchar_t path[MAX_PATH] = {};
    ::GetModuleFileNameW(library, path, MAX_PATH);
    std::printf("%s\n", fm::WideToUtf8(path).c_str());
    return 0;
  }
  // The dialog's title is the last argument after the command's own.
  const int title_at = command == "press" ? 3 : 2;
  const HWND dialog =
      FindDialog(argc > title_at ? fm::Utf8ToWide(fm::ProgramArguments(argc, argv)[title_at - 1])
                                 : L"Frostmark-MU");
  if (dialog == nullptr) return 1;
  if (command == "texts") {
    ::EnumChildWindows(
        dialog,
        [](HWND child, LPARAM) -> BOOL {
          wchar_t text[1024] = {};
          ::SendMessageW(child, WM_GETTEXT, 1024, reinterpret_cast<LPARAM>(text));
          if (text[0] != L'\0') std::printf("%s\n", fm::WideToUtf8(text).c_str());
          return TRUE;
        },
        0);
    return 0;
  }
  if (command == "press" && argc > 2) {
    const WPARAM button = std::string(argv[2]) == "ok" ? IDOK : IDCANCEL;
    ::PostMessageW(dialog, WM_COMMAND, button, 0);
    return 0;
  }
  return 64;
}
