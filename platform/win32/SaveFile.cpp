// Saving on Windows: a complete temporary file beside the target takes its
// place (ReplaceFileW, MoveFileExW), so a failure changes nothing that was there.
#include "platform/SaveFile.h"

#include <cerrno>
#include <random>

#include "platform/TextConversion.h"
#include "platform/win32/Files.h"

namespace fm {

using namespace win32;

namespace {

// The folder part of path (with its separator; "" for a bare name) and its last part.
std::pair<std::wstring, std::wstring> SplitPath(const std::wstring& path) {
  const auto separator = path.find_last_of(L"\\/:");
  if (separator == std::wstring::npos) return {L"", path};
  return {path.substr(0, separator + 1), path.substr(separator + 1)};
}

// A free name for a temporary file in folder, short whatever the target's name.
std::wstring TemporaryName(const std::wstring& folder) {
  static constexpr wchar_t kLetters[] = L"abcdefghijklmnopqrstuvwxyz0123456789";
  std::random_device random;
  std::wstring name = folder + L".frostmark-";
  for (int i = 0; i < 10; ++i) name += kLetters[random() % (std::size(kLetters) - 1)];
  return name;
}

}  // namespace

SaveTarget CheckSaveTarget(const std::string& path, bool replace) {
  SaveTarget target;
  target.path = path;
  target.file = path;
  const std::wstring wide = Utf8ToWide(path);
  if (SplitPath(wide).second.empty()) {
    Raise<EFCreateError>("Cannot create file", path, "No file name");
  }
  // Only a regular file is ever replaced: a device, pipe or console is no place
  // for a report, and a folder is never replaced.
  Handle look(OpenForLooking(wide));
  if (!look.Valid()) {
    const DWORD error = ::GetLastError();
    if (error == ERROR_FILE_NOT_FOUND) return target;
    RaiseErrno<EFCreateError>("Cannot create file", path, ErrnoOf(error));
  }
  BY_HANDLE_FILE_INFORMATION info{};
  if (!IsRegularFile(look.Get(), info)) {
    if ((info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
      RaiseErrno<EFCreateError>("Cannot create file", path, EISDIR);
    }
    Raise<EFCreateError>("Cannot create file", path, "Not a regular file");
  }
  if (!replace) RaiseErrno<EFCreateError>("Cannot create file", path, EEXIST);
  // A read-only file is not replaced, as a shell's redirection would not write it.
  if ((info.dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0) {
    RaiseErrno<EFCreateError>("Cannot create file", path, EACCES);
  }
  target.exists = true;
  target.device = info.dwVolumeSerialNumber;
  target.inode = (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
  return target;
}

std::string_view ReplacedFileHelp() {
  return R"(                    An existing file is never replaced without --force, and
                    only a regular file that is not read-only ever is; its
                    attributes and security settings stay with the name.
)";
}

void SaveFile(const std::string& path, const void* data, std::size_t size, bool replace) {
  const SaveTarget target = CheckSaveTarget(path, replace);
  const bool exists = target.exists;
  const std::wstring wide = Utf8ToWide(path);
  const std::wstring folder = SplitPath(wide).first;

  // The bytes go to a temporary file beside the target that takes its place
  // only when complete.
  std::wstring temp;
  HANDLE created = INVALID_HANDLE_VALUE;
  for (int attempt = 0; attempt < 100; ++attempt) {
    temp = TemporaryName(folder);
    created = ::CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
    if (created != INVALID_HANDLE_VALUE || ::GetLastError() != ERROR_FILE_EXISTS) break;
  }
  Handle file(created);
  if (!file.Valid()) RaiseLastError<EFCreateError>("Cannot create file", path);

  auto fail = [&](DWORD error, bool writing) {
    file.Close();
    ::DeleteFileW(temp.c_str());
    if (writing) RaiseErrno<EWriteError>("Cannot write file", path, ErrnoOf(error));
    RaiseErrno<EFCreateError>("Cannot create file", path, ErrnoOf(error));
  };

  const auto* p = static_cast<const unsigned char*>(data);
  std::size_t left = size;
  while (left > 0) {
    const DWORD chunk = left > (1u << 30) ? (1u << 30) : static_cast<DWORD>(left);
    DWORD written = 0;
    if (!::WriteFile(file.Get(), p, chunk, &written, nullptr) || written == 0) {
      fail(::GetLastError(), true);
    }
    p += written;
    left -= written;
  }
  if (!::FlushFileBuffers(file.Get())) fail(::GetLastError(), true);
  if (!file.Close()) fail(::GetLastError(), true);

  if (exists) {
    // The complete file takes the old one's place; the old one's attributes
    // and security settings stay with the name. ReplaceFileW keeps both, but
    // the rename below does not, nor does every ReplaceFileW (wine's is a
    // rename): the new file gets the attributes a user sets first.
    const DWORD kept = ::GetFileAttributesW(wide.c_str());
    constexpr DWORD kUserAttributes = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                                      FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;
    if (kept != INVALID_FILE_ATTRIBUTES && (kept & kUserAttributes) != 0 &&
        !::SetFileAttributesW(temp.c_str(), kept & kUserAttributes)) {
      fail(::GetLastError(), false);
    }
    if (::ReplaceFileW(wide.c_str(), temp.c_str(), nullptr, REPLACEFILE_IGNORE_MERGE_ERRORS,
                       nullptr, nullptr) ||
        ::MoveFileExW(temp.c_str(), wide.c_str(),
                      MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
      return;
    }
    fail(::GetLastError(), false);
  }
  // A new name: never over a file that appeared meanwhile, unless replacing is allowed.
  if (::MoveFileExW(temp.c_str(), wide.c_str(),
                    MOVEFILE_WRITE_THROUGH | (replace ? MOVEFILE_REPLACE_EXISTING : 0))) {
    return;
  }
  fail(::GetLastError(), false);
}

// A new file's own save already is what a key needs here: written whole under a
// random name made exclusively, then moved to its name only if that is still
// free, so of two writers one wins. What it holds is protected by the caller
// (DPAPI) and by the folder's security, the user's alone.
void SavePrivateFile(const std::string& path, const void* data, std::size_t size) {
  SaveFile(path, data, size, /*replace=*/false);
}

}  // namespace fm
