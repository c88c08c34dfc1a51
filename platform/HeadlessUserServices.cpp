// Headless user services.
#include "platform/HeadlessUserServices.h"

#include <spawn.h>
#include <sys/wait.h>

#include <filesystem>
#include <thread>

#include "platform/EscapeControl.h"
#include "platform/PdfViewer.h"

extern char** environ;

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
  if (!PdfViewerAvailable()) return false;
  if (!LaunchDocumentOpener(path)) {
    messages_ << "Cannot start xdg-open for \"" << EscapeControl(path) << "\"" << std::endl;
    return false;
  }
  return true;
}

bool LaunchDocumentOpener(const std::string& path) {
  std::string program = "xdg-open";
  // Absolute, so that a name beginning with "-" is never taken for an option.
  std::error_code error;
  std::string argument = std::filesystem::absolute(path, error).string();
  if (error) return false;
  char* argv[] = {program.data(), argument.data(), nullptr};
  pid_t pid = 0;
  if (::posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv, environ) != 0) return false;
  // Reap the opener in the background so it leaves no zombie behind.
  std::thread([pid] {
    int status = 0;
    ::waitpid(pid, &status, 0);
  }).detach();
  return true;
}

}  // namespace fm
