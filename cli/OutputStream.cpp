// Checked writes to standard output.
#include "cli/OutputStream.h"

#include <unistd.h>

#include <cerrno>
#include <csignal>

namespace fm::cli {

CheckedOutputBuffer::CheckedOutputBuffer(int fd) : fd_(fd) {
  setp(buffer_, buffer_ + sizeof buffer_);
}

CheckedOutputBuffer::~CheckedOutputBuffer() { Finish(); }

bool CheckedOutputBuffer::WriteAll(const char* data, std::size_t count) {
  if (count > 0 && !writing_) {
    writing_ = true;
    std::signal(SIGPIPE, SIG_IGN);
  }
  while (count > 0 && error_ == 0) {
    const ssize_t n = ::write(fd_, data, count);
    if (n < 0) {
      if (errno != EINTR) error_ = errno;
      continue;
    }
    data += n;
    count -= static_cast<std::size_t>(n);
  }
  return error_ == 0;
}

int CheckedOutputBuffer::sync() {
  const bool written = WriteAll(pbase(), static_cast<std::size_t>(pptr() - pbase()));
  setp(buffer_, buffer_ + sizeof buffer_);
  return written ? 0 : -1;
}

int CheckedOutputBuffer::overflow(int c) {
  if (sync() != 0) return traits_type::eof();
  if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
  *pptr() = traits_type::to_char_type(c);
  pbump(1);
  return c;
}

std::streamsize CheckedOutputBuffer::xsputn(const char* data, std::streamsize count) {
  if (count <= epptr() - pptr()) return std::streambuf::xsputn(data, count);
  // Larger than the room left: what is buffered, then the data straight through.
  if (sync() != 0 || !WriteAll(data, static_cast<std::size_t>(count))) return 0;
  return count;
}

int CheckedOutputBuffer::Finish() {
  sync();
  return error_;
}

}  // namespace fm::cli
