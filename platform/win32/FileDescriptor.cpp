// Descriptors on Windows: the C runtime's _write and _isatty. A closed pipe is
// an error of the write there, never a signal.
#include "platform/FileDescriptor.h"

#include <io.h>

#include <climits>

namespace fm {

bool IsTerminal(int fd) { return ::_isatty(fd) != 0; }

long WriteSome(int fd, const char* data, std::size_t count) {
  const unsigned chunk = count > INT_MAX ? unsigned(INT_MAX) : static_cast<unsigned>(count);
  return ::_write(fd, data, chunk);
}

void FailWritesToClosedPipes() {}

}  // namespace fm
