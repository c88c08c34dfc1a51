// What the Windows file streams and the save share: wide paths, handles that
// close themselves, errors as the nearest errno with the C library's texts (the
// same reasons as on the other platforms).
#pragma once

// clang-format off
#include <windows.h>  // first: the other Windows headers build on it
// clang-format on

#include <string>
#include <utility>

#include "platform/RaiseFileError.h"

namespace fm::win32 {

// The errno nearest to a Windows error code (EIO for the rest).
int ErrnoOf(DWORD error);

template <typename Error>
[[noreturn]] void RaiseLastError(const char* what, const std::string& path) {
  RaiseErrno<Error>(what, path, ErrnoOf(::GetLastError()));
}

// A handle closed when it goes.
class Handle {
 public:
  explicit Handle(HANDLE h) : h_(h) {}
  ~Handle() { Close(); }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  bool Valid() const { return h_ != INVALID_HANDLE_VALUE; }
  HANDLE Get() const { return h_; }
  HANDLE Release() { return std::exchange(h_, INVALID_HANDLE_VALUE); }
  // False when closing failed (a delayed write error, for one).
  bool Close() { return !Valid() || ::CloseHandle(std::exchange(h_, INVALID_HANDLE_VALUE)) != 0; }

 private:
  HANDLE h_;
};

inline constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// Opens path for looking only (no read or write access): a device opened this
// way is not acted on. Folders open too, so they can be told apart.
HANDLE OpenForLooking(const std::wstring& path);

// True for a file on a disk (no folder, device, pipe or console); info is filled in.
bool IsRegularFile(HANDLE h, BY_HANDLE_FILE_INFORMATION& info);

}  // namespace fm::win32
