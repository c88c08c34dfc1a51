// The user services without a display: messages go to a stream (stderr), there
// is nobody to answer a save dialog (a command line names its file in the job's
// request), documents open in the desktop's PDF viewer.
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

  // How long OpenDocument waits for the desktop to start the viewer.
  std::chrono::milliseconds viewer_time_limit = kPdfViewerTimeLimit;

  void ShowMessage(const std::string& text) override;
  // Cancels: nobody is there to choose a name.
  bool ExecuteSaveDialog(TSaveDialog& dialog) override;
  bool OpenDocument(const std::string& path) override;

 private:
  std::ostream& messages_;
};

}  // namespace fm
