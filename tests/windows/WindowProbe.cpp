// frostmark-window-probe COMMAND: looks at the windows of a frostmark.exe running
// in the same wine prefix, for the GUI tests.
//   texts     prints the texts of the program's dialog (message box or save
//             dialog), one a line; exit 1 while there is none
//   press ok|cancel  presses that button of the dialog
// clang-format off
#include <windows.h>  // first: the other Windows headers build on it
// clang-format on

#include <cstdio>
#include <string>

#include "platform/TextConversion.h"

namespace {

// The program's dialog: a window of the dialog class titled as the program.
HWND FindDialog() {
  HWND found = nullptr;
  ::EnumWindows(
      [](HWND window, LPARAM result) -> BOOL {
        wchar_t name[64] = {};
        wchar_t title[64] = {};
        ::GetClassNameW(window, name, 64);
        ::GetWindowTextW(window, title, 64);
        if (std::wstring(name) == L"#32770" && std::wstring(title) == L"Frostmark-MU" &&
            ::IsWindowVisible(window)) {
          *reinterpret_cast<HWND*>(result) = window;
          return FALSE;
        }
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&found));
  return found;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string command = argc > 1 ? argv[1] : "";
  const HWND dialog = FindDialog();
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
