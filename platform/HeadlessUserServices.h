// The user services without a display: messages go to a stream (stderr), the
// save dialog answers with a path given in advance, documents open through the
// desktop's opener only when asked to.
#pragma once

#include <ostream>
#include <string>

#include "platform/UserServices.h"

namespace fm {

class HeadlessUserServices final : public UserServices {
 public:
  explicit HeadlessUserServices(std::ostream& messages) : messages_(messages) {}

  // The path the save dialog answers with; empty means the proposed name plus
  // the default extension, in the current folder.
  std::string output;
  // OpenDocument starts xdg-open only when this is set.
  bool open_documents = false;

  void ShowMessage(const std::string& text) override;
  // Answers once; asked again (after the file could not be written) it cancels,
  // as nobody is there to choose another name.
  bool ExecuteSaveDialog(TSaveDialog& dialog) override;
  bool OpenDocument(const std::string& path) override;

 private:
  std::ostream& messages_;
  bool answered_ = false;
};

// Starts the desktop's opener (xdg-open) for path, made absolute, as a separate
// process without a shell, and returns at once. False when it could not be started.
bool LaunchDocumentOpener(const std::string& path);

}  // namespace fm
