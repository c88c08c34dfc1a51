// Windows: every user may open a HID device; a refusal comes from another
// program that holds it.
#include "platform/DeviceAccess.h"

// clang-format off
#include <windows.h>  // first: the other Windows headers build on it
// clang-format on

#include "platform/TextConversion.h"

namespace fm {

OpenDeniedAdvice AdviceWhenOpenDenied() { return OpenDeniedAdvice::kOtherProgram; }

bool DeviceRefusesReadWrite(const std::string& path) {
  // The open hidapi tries first, with the sharing it asks for. Asked after
  // hidapi's own open, it answers for that handle: one that has reading and
  // writing keeps any later program from taking the device for itself, so a
  // refusal now means hidapi got neither.
  const HANDLE handle = ::CreateFileW(Utf8ToWide(path).c_str(), GENERIC_READ | GENERIC_WRITE,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                      FILE_FLAG_OVERLAPPED, nullptr);
  if (handle != INVALID_HANDLE_VALUE) {
    ::CloseHandle(handle);
    return false;
  }
  const DWORD error = ::GetLastError();
  return error == ERROR_ACCESS_DENIED || error == ERROR_SHARING_VIOLATION;
}

}  // namespace fm
