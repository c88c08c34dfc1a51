// Asking xdg-mime for the desktop's PDF handler.
#include "platform/PdfViewer.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>

extern char** environ;

namespace fm {
namespace {

// Runs argv (looked up in PATH, no shell) and returns what it printed on
// stdout; empty when it could not be started or did not succeed.
std::string RunForOutput(std::array<const char*, 5> argv) {
  int pipe_fds[2];
  if (::pipe2(pipe_fds, O_CLOEXEC) != 0) return {};
  posix_spawn_file_actions_t actions;
  ::posix_spawn_file_actions_init(&actions);
  ::posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], STDOUT_FILENO);
  ::posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  const int spawned = ::posix_spawnp(&pid, argv[0], &actions, nullptr,
                                     const_cast<char* const*>(argv.data()), environ);
  ::posix_spawn_file_actions_destroy(&actions);
  ::close(pipe_fds[1]);
  std::string output;
  if (spawned == 0) {
    char buffer[256];
    for (;;) {
      const ssize_t n = ::read(pipe_fds[0], buffer, sizeof buffer);
      if (n > 0) {
        output.append(buffer, static_cast<std::size_t>(n));
      } else if (n == 0 || errno != EINTR) {
        break;
      }
    }
  }
  ::close(pipe_fds[0]);
  if (spawned != 0) return {};
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return {};
  return output;
}

}  // namespace

std::string DefaultPdfHandler() {
  std::string entry = RunForOutput({"xdg-mime", "query", "default", "application/pdf", nullptr});
  // One line: the entry's file name.
  const std::size_t end = entry.find_first_of("\r\n");
  if (end != std::string::npos) entry.resize(end);
  return entry;
}

bool IsOwnDesktopEntry(std::string_view entry) {
  return entry == "frostmark.desktop" || entry == "frostmark-validate.desktop" ||
         entry == "frostmark-demo.desktop";
}

bool PdfViewerAvailable() {
  const std::string entry = DefaultPdfHandler();
  return !entry.empty() && !IsOwnDesktopEntry(entry);
}

}  // namespace fm
