// Standard output as frostmark-cli writes it: every write checked, the last
// flush included, so that output lost to a closed pipe or a full disk is never
// a silent success.
#pragma once

#include <cstddef>
#include <streambuf>

namespace fm::cli {

// A stream buffer that writes to a descriptor and keeps the first error; to a
// terminal line by line, so that it keeps its order with standard error. After
// an error it takes nothing more (every later write fails too). From its first
// write on, writing to a closed pipe is an error a write returns (EPIPE), not a
// signal that ends the program without a word; programs started before that
// (the document opener) keep the default.
class CheckedOutputBuffer final : public std::streambuf {
 public:
  explicit CheckedOutputBuffer(int fd);
  ~CheckedOutputBuffer() override;
  CheckedOutputBuffer(const CheckedOutputBuffer&) = delete;
  CheckedOutputBuffer& operator=(const CheckedOutputBuffer&) = delete;

  // Writes what is buffered; the errno of the first failed write, 0 when
  // everything written so far arrived.
  int Finish();

 protected:
  int overflow(int c) override;
  std::streamsize xsputn(const char* data, std::streamsize count) override;
  int sync() override;

 private:
  bool WriteAll(const char* data, std::size_t count);

  int fd_;
  int error_ = 0;
  const bool by_line_;
  bool writing_ = false;
  char buffer_[8192];  // only its first used_ bytes are ever read
  std::size_t used_ = 0;
};

}  // namespace fm::cli
