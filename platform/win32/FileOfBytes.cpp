// A temporary file under the user's temporary folder, named by a path the
// ANSI C runtime can open, removed when the object goes.
#include "platform/FileOfBytes.h"

#include <windows.h>

namespace fm {
namespace {

// A path fopen takes: the ANSI form of a wide path, or its short form where
// the ANSI code page cannot spell it (a user name in another script).
std::string AnsiPath(const std::wstring& path) {
  auto to_ansi = [](const std::wstring& wide, std::string& ansi) {
    BOOL lossy = FALSE;
    const int n = ::WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide.c_str(), -1, nullptr, 0,
                                        nullptr, &lossy);
    if (n <= 0 || lossy) return false;
    ansi.assign(static_cast<std::size_t>(n), '\0');
    ::WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide.c_str(), -1, ansi.data(), n, nullptr,
                          nullptr);
    ansi.pop_back();
    return true;
  };
  std::string ansi;
  if (to_ansi(path, ansi)) return ansi;
  wchar_t short_path[MAX_PATH];
  const DWORD n = ::GetShortPathNameW(path.c_str(), short_path, MAX_PATH);
  if (n == 0 || n >= MAX_PATH || !to_ansi(short_path, ansi)) return {};
  return ansi;
}

}  // namespace

struct FileOfBytes::Held {
  std::wstring path;
};

FileOfBytes::FileOfBytes(const unsigned char* data, std::size_t size)
    : held_(std::make_unique<Held>()) {
  wchar_t folder[MAX_PATH + 1];
  wchar_t path[MAX_PATH + 1];
  const DWORD n = ::GetTempPathW(MAX_PATH + 1, folder);
  if (n == 0 || n > MAX_PATH || ::GetTempFileNameW(folder, L"fmf", 0, path) == 0) return;
  held_->path = path;
  const HANDLE file = ::CreateFileW(path, GENERIC_WRITE, 0, nullptr, TRUNCATE_EXISTING,
                                    FILE_ATTRIBUTE_TEMPORARY, nullptr);
  DWORD written = 0;
  const bool ok = file != INVALID_HANDLE_VALUE && size <= MAXDWORD &&
                  ::WriteFile(file, data, static_cast<DWORD>(size), &written, nullptr) &&
                  written == size;
  if (file != INVALID_HANDLE_VALUE) ::CloseHandle(file);
  if (ok) path_ = AnsiPath(held_->path);
}

FileOfBytes::~FileOfBytes() {
  if (!held_->path.empty()) ::DeleteFileW(held_->path.c_str());
}

}  // namespace fm
