// Xvfb and icewm as child processes of the test.
#include "support/VirtualDesktop.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <thread>
#include <vector>

#include "support/RunCommand.h"

extern char** environ;

namespace fm::test {
namespace {

using namespace std::chrono_literals;

// Starts argv, quiet (its standard error appended to log when one is named),
// with extra_fd kept open as itself; returns the pid or -1.
pid_t Spawn(const std::vector<std::string>& argv, int extra_fd = -1, const std::string& log = {}) {
  std::vector<char*> args;
  for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  ::posix_spawn_file_actions_init(&actions);
  ::posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  ::posix_spawn_file_actions_addopen(&actions, STDERR_FILENO,
                                     log.empty() ? "/dev/null" : log.c_str(),
                                     O_WRONLY | O_CREAT | O_APPEND, 0600);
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

// The colour (0xRRGGBB) of the root window at x, y as the screen shows it, read
// from xwd's dump (a big-endian header, the colour map, then the rows of
// 32-bit pixels in the dump's byte order); none when it cannot be read.
std::optional<unsigned> RootPixel(unsigned x, unsigned y) {
  const CommandResult dump = RunCommand("xwd -root -silent");
  const auto field = [&](std::size_t index) -> std::uint32_t {
    const auto* at = reinterpret_cast<const unsigned char*>(dump.out.data()) + 4 * index;
    return std::uint32_t{at[0]} << 24 | std::uint32_t{at[1]} << 16 | std::uint32_t{at[2]} << 8 |
           at[3];
  };
  if (dump.status != 0 || dump.out.size() < 100) return std::nullopt;
  const std::uint32_t header_size = field(0), width = field(4), height = field(5),
                      byte_order = field(7), bits_per_pixel = field(11), bytes_per_line = field(12),
                      colours = field(19);
  if (bits_per_pixel != 32 || x >= width || y >= height) return std::nullopt;
  const std::size_t at = header_size + 12 * std::size_t{colours} + std::size_t{y} * bytes_per_line +
                         std::size_t{x} * 4;
  if (at + 4 > dump.out.size()) return std::nullopt;
  const auto* pixel = reinterpret_cast<const unsigned char*>(dump.out.data()) + at;
  // LSBFirst (0): the blue byte first.
  return byte_order == 0 ? (unsigned{pixel[2]} << 16 | unsigned{pixel[1]} << 8 | pixel[0])
                         : (unsigned{pixel[1]} << 16 | unsigned{pixel[2]} << 8 | pixel[3]);
}

}  // namespace

std::string VirtualDesktop::Missing() {
  std::string missing;
  for (const char* program : {"Xvfb", "icewm", "icewmbg", "xprop", "xwd", "xdotool"}) {
    if (RunCommand(std::string("command -v ") + program + " >/dev/null").status != 0) {
      missing += (missing.empty() ? "" : ", ") + std::string(program);
    }
  }
  return missing;
}

VirtualDesktop::VirtualDesktop() {
  // The user's own icewm settings stay out of it.
  ::setenv("ICEWM_PRIVCONFIG", home_.path().c_str(), 1);
  // No session bus on this desktop: Qt would try to start one.
  ::setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 1);

  // Xvfb picks a free display number and writes it to the descriptor given.
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) return;
  server_ = Spawn({"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", "1024x768x24",
                   "-nolisten", "tcp"},
                  fds[1]);
  ::close(fds[1]);
  std::string number;
  char c;
  while (::read(fds[0], &c, 1) == 1 && c != '\n') number += c;
  ::close(fds[0]);
  if (server_ < 0 || number.empty()) {
    problem_ = "Xvfb did not start";
    return;
  }
  display_ = ":" + number;
  ::setenv("DISPLAY", display_.c_str(), 1);

  // The window manager is up once it announces itself on the root window, the
  // desktop once its middle (where the program's window goes) shows the colour.
  // Both are waited for up to half a minute: a busy machine starts them slowly.
  // There icewm now and then gives up while starting, and the painter of the
  // colour now and then paints nothing (it is started once icewm is up, so
  // that it replaces the one icewm may start itself): each gets a few chances.
  using steady_clock = std::chrono::steady_clock;
  const auto deadline = steady_clock::now() + 30s;
  const std::string log = (home_ / "icewm.log").string();
  bool managed = false;
  std::optional<unsigned> middle;
  int starts = 0, paints = 0;
  steady_clock::time_point painted_at;
  const auto ended = [](pid_t& pid) {
    int status = 0;
    if (pid > 0 && ::waitpid(pid, &status, WNOHANG) > 0) pid = -1;  // ended, and reaped
    return pid < 0;
  };
  while (!ready_ && steady_clock::now() < deadline) {
    if (!managed && ended(window_manager_)) {
      if (starts == 3) break;
      ++starts;
      window_manager_ = Spawn({"icewm"}, -1, log);
    }
    if (!managed) {
      const CommandResult check = RunCommand("xprop -root _NET_SUPPORTING_WM_CHECK");
      managed = check.status == 0 && check.out.find("window id") != std::string::npos;
    }
    if (managed && (ended(background_) || steady_clock::now() - painted_at > 5s)) {
      if (paints == 4) break;
      ++paints;
      Stop(background_);
      // A plain colour instead of the theme's picture.
      background_ = Spawn({"icewmbg", "--replace", "--color=#3c6e9c", "--image=none"}, -1, log);
      painted_at = steady_clock::now();
    }
    middle = RootPixel(512, 384);
    ready_ = managed && middle == kBackground;
    if (!ready_) std::this_thread::sleep_for(20ms);
  }
  if (ready_) return;
  std::ifstream said(log);
  const std::string icewm_said((std::istreambuf_iterator<char>(said)), {});
  char colour[16];
  std::snprintf(colour, sizeof colour, "0x%06x", middle.value_or(0));
  problem_ = (!managed ? "icewm did not manage display " + display_ + " (started " +
                             std::to_string(starts) + " times)"
                       : "the desktop's middle stayed " + std::string(colour) + " (painted " +
                             std::to_string(paints) + " times)") +
             "; icewm and its painter said: " + icewm_said;
}

VirtualDesktop::~VirtualDesktop() {
  Stop(background_);
  Stop(window_manager_);
  Stop(server_);
}

}  // namespace fm::test
