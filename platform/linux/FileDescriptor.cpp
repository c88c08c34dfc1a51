// Descriptors on Linux: write(2), isatty, and SIGPIPE ignored.
#include "platform/FileDescriptor.h"

#include <unistd.h>

#include <csignal>

namespace fm {

bool IsTerminal(int fd) { return ::isatty(fd) == 1; }

long WriteSome(int fd, const char* data, std::size_t count) { return ::write(fd, data, count); }

void FailWritesToClosedPipes() { std::signal(SIGPIPE, SIG_IGN); }

}  // namespace fm
