// The Windows user services: the system's message box and save dialog, and
// the shell's "open" for the saved report.
#pragma once

// clang-format off
#include <windows.h>  // first: the other Windows headers build on it
// clang-format on

#include <string>
#include <vector>

#include "platform/UserServices.h"

namespace fm {

class Win32UserServices final : public UserServices {
 public:
  // The window the dialogs belong to (they come up above it), or none.
  void SetOwner(HWND owner) { owner_ = owner; }

  void ShowMessage(const std::string& text) override;
  // The verdict's icon (information or warning), the report's name and the details.
  void ShowVerdict(const std::string& text, VerdictMark mark, const std::string& path,
                   const std::string& details) override;
  // The proposed name in the user's Documents folder (a path stays where it
  // is), the dialog's default extension and filter; asks before replacing a file.
  bool ExecuteSaveDialog(TSaveDialog& dialog) override;
  // Several existing files (OFN_ALLOWMULTISELECT), starting in Documents.
  std::vector<std::string> ExecuteOpenDialog(const TOpenDialog& dialog) override;
  bool OpenDocument(const std::string& path) override;

 private:
  void ShowBox(const std::wstring& text, UINT icon);

  HWND owner_ = nullptr;
};

}  // namespace fm
