// The user services without a display: messages go to a stream (stderr), the
// save dialog answers with a path given in advance, documents open in the
// desktop's PDF viewer only when asked to.
#pragma once

#include <chrono>
#include <ostream>
#include <string>

#include "platform/PdfViewer.h"
#include "platform/UserServices.h"

namespace fm {

class HeadlessUserServices final : public UserServices {
 public:
  explicit HeadlessUserServices(std::ostream& messages) : messages_(messages) {}

  // The path the save dialog answers with; empty means the proposed name plus
  // the default extension, in the current folder.
  std::string output;
  // OpenDocument starts the desktop's PDF viewer only when this is set.
  bool open_documents = false;
  // How long OpenDocument waits for the desktop to start the viewer.
  std::chrono::milliseconds viewer_time_limit = kPdfViewerTimeLimit;

  void ShowMessage(const std::string& text) override;
  // Answers once; asked again (after the file could not be written) it cancels,
  // as nobody is there to choose another name.
  bool ExecuteSaveDialog(TSaveDialog& dialog) override;
  bool OpenDocument(const std::string& path) override;

 private:
  std::ostream& messages_;
  bool answered_ = false;
};

}  // namespace fm
