// The exception family raised by the platform layer (file streams, resources).
#pragma once

#include <exception>
#include <stdexcept>
#include <string>
#include <utility>

namespace fm {

class Exception : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A file that could not be opened, created, read or written: the message names
// the file and the reason, Reason() gives the reason alone, Code() the system's
// error number behind it (0 when the refusal is our own, e.g. not a regular file).
class EStreamError : public Exception {
 public:
  EStreamError(const std::string& message, std::string reason, int code = 0)
      : Exception(message), reason_(std::move(reason)), code_(code) {}
  const std::string& Reason() const { return reason_; }
  int Code() const { return code_; }

 private:
  std::string reason_;
  int code_;
};

class EFOpenError : public EStreamError {
  using EStreamError::EStreamError;
};
// The path names something other than a regular file (a directory, a FIFO, a
// device, a socket): it was looked at, never opened.
class EFNotRegularFile : public EFOpenError {
  using EFOpenError::EFOpenError;
};
class EFCreateError : public EStreamError {
  using EStreamError::EStreamError;
};
class EReadError : public EStreamError {
  using EStreamError::EStreamError;
};
class EWriteError : public EStreamError {
  using EStreamError::EStreamError;
};
// A stream that holds more than its reader takes: read up to that bound, and
// refused there.
class EFTooLarge : public EStreamError {
  using EStreamError::EStreamError;
};
class EResNotFound : public Exception {
  using Exception::Exception;
};

// The message of an exception that escaped a job, for the one line a front end
// shows about it; never empty.
inline std::string ExceptionMessage(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    if (*e.what() != '\0') return e.what();
  } catch (...) {
  }
  return "unknown error";
}

}  // namespace fm
