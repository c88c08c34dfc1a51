// The terminal is /dev/tty, not standard input: a passphrase is never read
// from a pipe by accident.
#include "platform/Passphrase.h"

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

namespace fm {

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
  std::optional<std::string> line;
  if (terminal && ::write(fd, prompt.data(), prompt.size()) >= 0) {
    std::string text;
    char c = 0;
    ssize_t got = 0;
    while ((got = ::read(fd, &c, 1)) == 1 && c != '\n') text += c;
    if (got >= 0) line = std::move(text);
  }
  if (terminal) ::tcsetattr(fd, TCSAFLUSH, &before);
  ::close(fd);
  return line;
}

}  // namespace fm
