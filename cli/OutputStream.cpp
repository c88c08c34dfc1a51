// Checked writes to standard output.
#include "cli/OutputStream.h"

#include <cerrno>

#include "platform/FileDescriptor.h"

namespace fm::cli {

// No put area: every character comes through overflow or xsputn, so that a
// line's end is seen whichever way it was written. Only the first used_ bytes
// of buffer_ are ever read, so it starts uninitialised.
// cppcheck-suppress uninitMemberVar
CheckedOutputBuffer::CheckedOutputBuffer(int fd) : fd_(fd), by_line_(IsTerminal(fd)) {}

// The result is dropped here, so a caller that needs the error must call Finish itself.
CheckedOutputBuffer::~CheckedOutputBuffer() { Finish(); }

bool CheckedOutputBuffer::WriteAll(const char* data, std::size_t count) {
  if (count > 0 && !writing_) {
    writing_ = true;
    FailWritesToClosedPipes();
  }
  while (count > 0 && error_ == 0) {
    const long n = WriteSome(fd_, data, count);
    if (n < 0) {
      // An interrupted write leaves error_ at 0 and is tried again; another error is kept, and
      // ends this and later writes.
      if (errno != EINTR) error_ = errno;
      continue;
    }
    data += n;
    count -= static_cast<std::size_t>(n);
  }
  return error_ == 0;
}

int CheckedOutputBuffer::sync() {
  const bool written = WriteAll(buffer_, used_);
  // Reset after a failed write too: overflow stores before it checks, so a full buffer would be
  // overrun by the next character.
  used_ = 0;
  return written ? 0 : -1;
}

int CheckedOutputBuffer::overflow(int c) {
  if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
  buffer_[used_++] = traits_type::to_char_type(c);
  // Writes out when the buffer is full and, on a terminal, at each line end.
  if ((used_ == sizeof buffer_ || (by_line_ && c == '\n')) && sync() != 0) {
    return traits_type::eof();
  }
  return error_ == 0 ? c : traits_type::eof();
}

std::streamsize CheckedOutputBuffer::xsputn(const char* data, std::streamsize count) {
  for (std::streamsize i = 0; i < count; ++i) {
    if (traits_type::eq_int_type(overflow(traits_type::to_int_type(data[i])), traits_type::eof())) {
      return i;
    }
  }
  return count;
}

// Flushes the rest and returns the first errno kept, or 0.
int CheckedOutputBuffer::Finish() {
  sync();
  return error_;
}

}  // namespace fm::cli
