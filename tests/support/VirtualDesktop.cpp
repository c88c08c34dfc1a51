// Xvfb and icewm as child processes of the test.
#include "support/VirtualDesktop.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <thread>
#include <vector>

extern char** environ;

namespace fm::test {
namespace {

using namespace std::chrono_literals;

// Starts argv with the given fd as its stdout (or /dev/null) and extra_fd kept
// open as itself; returns the pid or -1.
pid_t Spawn(const std::vector<std::string>& argv, int stdout_fd, int extra_fd = -1) {
  std::vector<char*> args;
  for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  ::posix_spawn_file_actions_init(&actions);
  if (stdout_fd >= 0) {
    ::posix_spawn_file_actions_adddup2(&actions, stdout_fd, STDOUT_FILENO);
  } else {
    ::posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  }
  ::posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  // dup2 onto itself clears close-on-exec for the child.
  if (extra_fd >= 0) ::posix_spawn_file_actions_adddup2(&actions, extra_fd, extra_fd);
  pid_t pid = -1;
  const int error = ::posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
  ::posix_spawn_file_actions_destroy(&actions);
  return error == 0 ? pid : -1;
}

void Stop(pid_t pid) {
  if (pid <= 0) return;
  ::kill(pid, SIGTERM);
  int status = 0;
  for (int i = 0; i < 50; ++i) {
    if (::waitpid(pid, &status, WNOHANG) == pid) return;
    std::this_thread::sleep_for(20ms);
  }
  ::kill(pid, SIGKILL);
  ::waitpid(pid, &status, 0);
}

}  // namespace

std::string Run(std::initializer_list<std::string> argv, int* status) {
  int fds[2];
  if (status) *status = -1;
  if (::pipe2(fds, O_CLOEXEC) != 0) return {};
  const pid_t pid = Spawn(std::vector<std::string>(argv), fds[1]);
  ::close(fds[1]);
  std::string output;
  char buffer[4096];
  ssize_t n;
  while ((n = ::read(fds[0], buffer, sizeof buffer)) > 0 || (n < 0 && errno == EINTR)) {
    if (n > 0) output.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fds[0]);
  if (pid < 0) return output;
  int wstatus = 0;
  ::waitpid(pid, &wstatus, 0);
  if (status && WIFEXITED(wstatus)) *status = WEXITSTATUS(wstatus);
  return output;
}

VirtualDesktop::VirtualDesktop() {
  // The user's own icewm settings stay out of it.
  ::setenv("ICEWM_PRIVCONFIG", home_.path().c_str(), 1);

  // Xvfb picks a free display number and writes it to the descriptor given.
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) return;
  server_ = Spawn({"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", "1024x768x24",
                   "-nolisten", "tcp"},
                  -1, fds[1]);
  ::close(fds[1]);
  std::string number;
  char c;
  while (::read(fds[0], &c, 1) == 1 && c != '\n') number += c;
  ::close(fds[0]);
  if (server_ < 0 || number.empty()) return;
  display_ = ":" + number;
  ::setenv("DISPLAY", display_.c_str(), 1);

  window_manager_ = Spawn({"icewm"}, -1);
  // A plain colour instead of the theme's picture, replacing the painter that
  // icewm may have started itself.
  background_ = Spawn({"icewmbg", "--replace", "--color=#3c6e9c", "--image=none"}, -1);
  // The window manager is up once it announces itself on the root window.
  for (int i = 0; i < 250 && !ready_; ++i) {
    int status = -1;
    const std::string check = Run({"xprop", "-root", "_NET_SUPPORTING_WM_CHECK"}, &status);
    ready_ = status == 0 && check.find("window id") != std::string::npos;
    if (!ready_) std::this_thread::sleep_for(20ms);
  }
  // Let it finish painting the desktop.
  std::this_thread::sleep_for(300ms);
}

VirtualDesktop::~VirtualDesktop() {
  Stop(background_);
  Stop(window_manager_);
  Stop(server_);
}

}  // namespace fm::test
