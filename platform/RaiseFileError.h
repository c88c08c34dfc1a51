// File errors as every platform's file streams and saving report them:
// "Cannot open file "PATH". REASON", with the reason and its errno kept apart.
#pragma once

#include <cstring>
#include <string>

namespace fm {

template <typename Error>
[[noreturn]] void Raise(const char* what, const std::string& path, const std::string& reason,
                        int code = 0) {
  throw Error(std::string(what) + " \"" + path + "\". " + reason, reason, code);
}

// The reason is the C library's text for error.
template <typename Error>
[[noreturn]] void RaiseErrno(const char* what, const std::string& path, int error) {
  Raise<Error>(what, path, std::strerror(error), error);
}

}  // namespace fm
