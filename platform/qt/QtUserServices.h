// The user services of the GUI: QMessageBox, QFileDialog, QDesktopServices.
#pragma once

#include "platform/UserServices.h"

namespace fm {

class QtUserServices final : public UserServices {
 public:
  void ShowMessage(const std::string& text) override;
  bool ExecuteSaveDialog(TSaveDialog& dialog) override;
  void OpenDocument(const std::string& path) override;
};

}  // namespace fm
