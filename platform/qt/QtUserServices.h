// The user services of the GUI: QMessageBox, QFileDialog, QDesktopServices.
#pragma once

#include <QMessageBox>

#include "platform/UserServices.h"

namespace fm {

class QtUserServices final : public UserServices {
 public:
  // The window the dialogs belong to: they come up above it, centred on it.
  void SetWindow(QWidget* window) { window_ = window; }

  void ShowMessage(const std::string& text) override;
  // Information or warning icon, the report's file name under the text.
  void ShowVerdict(const std::string& text, VerdictMark mark, const std::string& path,
                   const std::string& details) override;
  // Starts in the folder saved to last time (remembered in the user's settings),
  // else in the user's Documents folder, else in the current one.
  bool ExecuteSaveDialog(TSaveDialog& dialog) override;
  // Several existing files; starts where the save dialog would.
  std::vector<std::string> ExecuteOpenDialog(const TOpenDialog& dialog) override;
  bool OpenDocument(const std::string& path) override;

 private:
  void ShowBox(QMessageBox::Icon icon, const QString& text, const QString& detail);

  QWidget* window_ = nullptr;
};

}  // namespace fm
