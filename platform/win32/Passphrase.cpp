// The terminal on Windows is the console (CONIN$, CONOUT$), not standard
// input: a passphrase is never read from a pipe by accident.
#include "platform/Passphrase.h"

#include <windows.h>

#include "platform/TextConversion.h"

namespace fm {

// No value means there is no console or the input ended before Enter; pressing Enter alone gives
// an empty string.
std::optional<std::string> ReadPassphraseFromTerminal(const std::string& prompt) {
  const HANDLE in =
      ::CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    nullptr, OPEN_EXISTING, 0, nullptr);
  const HANDLE out =
      ::CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    nullptr, OPEN_EXISTING, 0, nullptr);
  DWORD before = 0;
  std::optional<std::string> line;
  // Reading the mode also saves it for the restore below. Only two bits change: line input on, so
  // that a read waits for Enter, and echo off, so that the typing stays hidden.
  if (in != INVALID_HANDLE_VALUE && out != INVALID_HANDLE_VALUE && ::GetConsoleMode(in, &before)) {
    ::SetConsoleMode(in, (before | ENABLE_LINE_INPUT) & ~static_cast<DWORD>(ENABLE_ECHO_INPUT));
    const std::wstring shown = Utf8ToWide(prompt);
    DWORD written = 0;
    ::WriteConsoleW(out, shown.c_str(), static_cast<DWORD>(shown.size()), &written, nullptr);
    std::wstring text;
    wchar_t buffer[256];
    DWORD got = 0;
    bool ended = false;
    // A line longer than the buffer arrives over several reads, so the loop goes on until the line
    // feed. The carriage return before it is dropped: "abc\r\n" gives "abc".
    while (!ended && ::ReadConsoleW(in, buffer, 256, &got, nullptr) && got > 0) {
      for (DWORD i = 0; i < got && !ended; ++i) {
        if (buffer[i] == L'\n') {
          ended = true;
        } else if (buffer[i] != L'\r') {
          text += buffer[i];
        }
      }
    }
    ::WriteConsoleW(out, L"\r\n", 2, &written, nullptr);  // the line end echo left out
    ::SetConsoleMode(in, before);
    // Text cut off by a failed read is discarded, so a partial passphrase is not returned as a
    // whole one.
    if (ended) line = WideToUtf8(text);
  }
  // Either open may have failed on its own, so each handle is tested separately.
  if (in != INVALID_HANDLE_VALUE) ::CloseHandle(in);
  if (out != INVALID_HANDLE_VALUE) ::CloseHandle(out);
  return line;
}

}  // namespace fm
