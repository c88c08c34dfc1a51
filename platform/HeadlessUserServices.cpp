// Headless user services.
#include "platform/HeadlessUserServices.h"

namespace fm {

void HeadlessUserServices::ShowMessage(const std::string& text) { messages_ << text << std::endl; }

bool HeadlessUserServices::ExecuteSaveDialog(TSaveDialog& dialog) {
  if (answered_) return false;
  answered_ = true;
  if (!output.empty()) {
    dialog.FileName = output;
  } else if (!dialog.DefaultExt.empty()) {
    dialog.FileName += "." + dialog.DefaultExt;
  }
  return true;
}

bool HeadlessUserServices::OpenDocument(const std::string& path) {
  if (!open_documents) return true;
  std::future<bool> launched = StartPdfViewer(path);
  return launched.wait_for(viewer_time_limit) == std::future_status::ready && launched.get();
}

}  // namespace fm
