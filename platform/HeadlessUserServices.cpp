// Headless user services.
#include "platform/HeadlessUserServices.h"

namespace fm {

void HeadlessUserServices::ShowMessage(const std::string& text) { messages_ << text << std::endl; }

bool HeadlessUserServices::ExecuteSaveDialog(TSaveDialog&) { return false; }

bool HeadlessUserServices::OpenDocument(const std::string& path) {
  std::future<bool> launched = StartPdfViewer(path);
  // The order of the tests matters: get() would block until the launch has a result, so it runs
  // only once that is ready; a timeout returns false.
  return launched.wait_for(viewer_time_limit) == std::future_status::ready && launched.get();
}

}  // namespace fm
