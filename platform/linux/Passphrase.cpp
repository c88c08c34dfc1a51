// The terminal is /dev/tty, not standard input: a passphrase is never read
// from a pipe by accident.
#include "platform/Passphrase.h"

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <iterator>

namespace fm {
namespace {

// The signal that came while echo was off; it takes effect once the terminal
// echoes again. It may be handled on any thread: the pipe wakes the reading one.
volatile std::sig_atomic_t pending_signal = 0;
volatile std::sig_atomic_t wake_up = -1;  // the pipe's writing end

void Remember(int signal) {
  pending_signal = signal;
  const int saved = errno;
  if (::write(wake_up, "!", 1) < 0) {
    // The pipe holds a wake-up already.
  }
  errno = saved;
}

constexpr int kEndingSignals[] = {SIGINT, SIGQUIT, SIGTERM, SIGHUP};

}  // namespace

std::optional<std::string> ReadPassphraseFromTerminal(const std::string& prompt) {
  const int fd = ::open("/dev/tty", O_RDWR | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return std::nullopt;
  termios before{};
  const bool terminal = ::tcgetattr(fd, &before) == 0;
  if (terminal) {
    termios quiet = before;
    quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    quiet.c_lflag |= ECHONL;
    ::tcsetattr(fd, TCSAFLUSH, &quiet);
  }
  // A signal that would end the program ends the reading instead; the
  // terminal is put back, then the signal acts.
  int wake[2] = {-1, -1};
  struct sigaction previous[std::size(kEndingSignals)]{};
  struct sigaction remember {};
  remember.sa_handler = Remember;
  sigemptyset(&remember.sa_mask);
  const bool watched = terminal && ::pipe2(wake, O_CLOEXEC | O_NONBLOCK) == 0;
  if (watched) {
    pending_signal = 0;
    wake_up = wake[1];
    for (std::size_t i = 0; i < std::size(kEndingSignals); ++i) {
      ::sigaction(kEndingSignals[i], &remember, &previous[i]);
    }
  }
  std::optional<std::string> line;
  if (watched && ::write(fd, prompt.data(), prompt.size()) >= 0) {
    std::string text;
    char c = 0;
    for (;;) {
      pollfd ready[] = {{fd, POLLIN, 0}, {wake[0], POLLIN, 0}};
      if (::poll(ready, 2, -1) < 0 && errno != EINTR) break;
      if (pending_signal != 0) break;
      if ((ready[0].revents & (POLLIN | POLLHUP | POLLERR)) == 0) continue;
      const ssize_t got = ::read(fd, &c, 1);
      if (got == 1 && c != '\n') {
        text += c;
        continue;
      }
      if (got >= 0) line = std::move(text);  // a line, or the end of input
      if (got >= 0 || errno != EINTR) break;
    }
  }
  if (terminal) ::tcsetattr(fd, TCSAFLUSH, &before);
  if (watched) {
    for (std::size_t i = 0; i < std::size(kEndingSignals); ++i) {
      ::sigaction(kEndingSignals[i], &previous[i], nullptr);
    }
    wake_up = -1;
    ::close(wake[0]);
    ::close(wake[1]);
  }
  ::close(fd);
  if (const int signal = pending_signal; signal != 0) {
    pending_signal = 0;
    std::raise(signal);
    line.reset();
  }
  return line;
}

}  // namespace fm
