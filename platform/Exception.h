// The exception family raised by the platform layer (file streams, resources).
#pragma once

#include <stdexcept>
#include <string>

namespace fm {

class Exception : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class EFOpenError : public Exception { using Exception::Exception; };
class EFCreateError : public Exception { using Exception::Exception; };
class EReadError : public Exception { using Exception::Exception; };
class EWriteError : public Exception { using Exception::Exception; };
class EResNotFound : public Exception { using Exception::Exception; };

}  // namespace fm
