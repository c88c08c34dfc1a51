// The exception family raised by the platform layer (file streams, resources).
#pragma once

#include <stdexcept>
#include <string>
#include <utility>

namespace fm {

class Exception : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A file that could not be opened, created, read or written: the message names
// the file and the reason, Reason() gives the reason alone.
class EStreamError : public Exception {
 public:
  EStreamError(const std::string& message, std::string reason)
      : Exception(message), reason_(std::move(reason)) {}
  const std::string& Reason() const { return reason_; }

 private:
  std::string reason_;
};

class EFOpenError : public EStreamError { using EStreamError::EStreamError; };
class EFCreateError : public EStreamError { using EStreamError::EStreamError; };
class EReadError : public EStreamError { using EStreamError::EStreamError; };
class EWriteError : public EStreamError { using EStreamError::EStreamError; };
class EResNotFound : public Exception { using Exception::Exception; };

}  // namespace fm
