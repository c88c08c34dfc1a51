// A private file on Windows: written whole under a random name beside it,
// then moved to its name only if that is free. What it holds is protected by
// the caller (DPAPI) and by the folder's own security, the user's alone.
#include <cerrno>
#include <iterator>
#include <random>

#include "platform/SaveFile.h"
#include "platform/TextConversion.h"
#include "platform/win32/Files.h"

namespace fm {

void SavePrivateFile(const std::string& path, const void* data, std::size_t size) {
  using namespace win32;
  const std::wstring wide = Utf8ToWide(path);
  const std::wstring folder = wide.substr(0, wide.find_last_of(L"\\/") + 1);
  static constexpr wchar_t kLetters[] = L"abcdefghijklmnopqrstuvwxyz0123456789";
  std::random_device random;
  std::wstring temporary;
  HANDLE created = INVALID_HANDLE_VALUE;
  for (int attempt = 0; attempt < 100; ++attempt) {
    temporary = folder + L".frostmark-";
    for (int i = 0; i < 16; ++i) temporary += kLetters[random() % (std::size(kLetters) - 1)];
    created = ::CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
    if (created != INVALID_HANDLE_VALUE || ::GetLastError() != ERROR_FILE_EXISTS) break;
  }
  Handle file(created);
  if (!file.Valid()) RaiseLastError<EFCreateError>("Cannot create file", path);
  auto fail = [&](DWORD error, bool writing) {
    file.Close();
    ::DeleteFileW(temporary.c_str());
    if (writing) RaiseErrno<EWriteError>("Cannot write file", path, ErrnoOf(error));
    RaiseErrno<EFCreateError>("Cannot create file", path, ErrnoOf(error));
  };
  DWORD written = 0;
  if (size > 0 && (!::WriteFile(file.Get(), data, static_cast<DWORD>(size), &written, nullptr) ||
                   written != size))
    fail(::GetLastError(), true);
  if (!::FlushFileBuffers(file.Get())) fail(::GetLastError(), true);
  if (!file.Close()) fail(::GetLastError(), true);
  // Without MOVEFILE_REPLACE_EXISTING the move fails when the name is taken:
  // of two writers one wins.
  if (!::MoveFileExW(temporary.c_str(), wide.c_str(), MOVEFILE_WRITE_THROUGH))
    fail(::GetLastError(), false);
}

}  // namespace fm
