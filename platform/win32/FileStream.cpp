// Windows file streams for reading: paths are UTF-8 and become the platform's
// wide paths.
#include "platform/FileStream.h"

#include <fcntl.h>
#include <io.h>

#include <cerrno>
#include <climits>
#include <utility>

#include "platform/TextConversion.h"
#include "platform/win32/Files.h"

namespace fm {

using namespace win32;

// Opens in two steps: a look without read access to learn what the path names, then a reopening
// for reading. A folder, pipe or device is turned away before any read. When a step throws, the
// Handle objects close what is open, as the destructor does not run for a half-built stream.
TFileStream::TFileStream(const std::string& path) : path_(path) {
  const std::wstring wide = Utf8ToWide(path);
  Handle look(OpenForLooking(wide));
  if (!look.Valid()) RaiseLastError<EFOpenError>("Cannot open file", path);
  BY_HANDLE_FILE_INFORMATION info{};
  if (!IsRegularFile(look.Get(), info)) {
    Raise<EFNotRegularFile>("Cannot open file", path, "Not a regular file");
  }
  // The file looked at is the one opened, whatever the path names by now.
  Handle file(::ReOpenFile(look.Get(), GENERIC_READ, kShareAll, FILE_FLAG_SEQUENTIAL_SCAN));
  if (!file.Valid()) RaiseLastError<EFOpenError>("Cannot open file", path);
  // Binary mode keeps the C runtime from turning CR LF into LF and from taking a Ctrl+Z byte as
  // the end of the file.
  fd_ = ::_open_osfhandle(reinterpret_cast<intptr_t>(file.Get()), _O_RDONLY | _O_BINARY);
  if (fd_ < 0) RaiseErrno<EFOpenError>("Cannot open file", path, EMFILE);
  file.Release();  // the descriptor owns it now
  // The size at the time of the look, not updated later. A high part of 1 and a low part of 5 give
  // 4294967301.
  size_ = (static_cast<std::uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
}

// Borrows the descriptor: owned_ is false, so the destructor leaves it open for its owner. The
// switch to binary mode stays in force for everyone who uses the descriptor.
TFileStream::TFileStream(int fd, std::string name)
    : path_(std::move(name)), fd_(fd), owned_(false) {
  ::_setmode(fd_, _O_BINARY);
}

TFileStream::~TFileStream() {
  // Closing the descriptor closes the Windows handle beneath it, which for a spool also deletes
  // the file.
  if (owned_ && fd_ >= 0) ::_close(fd_);
}

namespace {

// A file of our own in the temporary folder, removed by the system once closed.
HANDLE CreateAnonymousFile(std::wstring* folder_out) {
  wchar_t folder[MAX_PATH + 1];
  // A result above MAX_PATH is the size the buffer would have needed, not a length written. That
  // case and a failure both fall back to the current folder.
  const DWORD length = ::GetTempPathW(MAX_PATH + 1, folder);
  *folder_out = length > 0 && length <= MAX_PATH ? std::wstring(folder, length) : L".\\";
  for (int attempt = 0;; ++attempt) {
    const std::wstring name = *folder_out + L"frostmark-" +
                              std::to_wstring(::GetCurrentProcessId()) + L"-" +
                              std::to_wstring(::GetTickCount64() + attempt) + L".tmp";
    // CREATE_NEW fails on a name already taken, so an existing file is never opened or
    // overwritten. Share mode 0 keeps others from opening the file while it is in use.
    HANDLE h = ::CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                             FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    // Only a taken name is worth another try; attempt then moves the number in the name on by one.
    // After 101 tries, or on another error, the invalid handle goes to the caller with the last
    // error still set.
    if (h != INVALID_HANDLE_VALUE || ::GetLastError() != ERROR_FILE_EXISTS || attempt == 100)
      return h;
  }
}

}  // namespace

std::unique_ptr<TFileStream> TFileStream::CreateSpool(const std::string& name,
                                                      std::string* folder) {
  std::unique_ptr<TFileStream> spool(new TFileStream());
  spool->path_ = name;
  std::wstring wide_folder;
  // The folder is handed out before the handle is checked, so the caller has it, and the error
  // names it, even when creation fails.
  Handle file(CreateAnonymousFile(&wide_folder));
  *folder = WideToUtf8(wide_folder);
  if (!file.Valid()) RaiseLastError<EFCreateError>("Cannot create file", *folder);
  spool->fd_ = ::_open_osfhandle(reinterpret_cast<intptr_t>(file.Get()), _O_RDWR | _O_BINARY);
  if (spool->fd_ < 0) RaiseErrno<EFCreateError>("Cannot create file", *folder, EMFILE);
  // From here the descriptor closes the handle; without the release it would be closed twice.
  file.Release();
  return spool;
}

void TFileStream::WriteAll(const char* data, std::size_t size, const std::string& folder) {
  for (std::size_t done = 0; done < size;) {
    const unsigned chunk = size - done > INT_MAX ? INT_MAX : static_cast<unsigned>(size - done);
    const int n = ::_write(fd_, data + done, chunk);
    // A write may take only part of the data, hence the loop. Zero bytes written sets no errno and
    // is reported as a full disk, which also keeps the loop from spinning.
    if (n <= 0) RaiseErrno<EWriteError>("Cannot write file", folder, n < 0 ? errno : ENOSPC);
    done += static_cast<std::size_t>(n);
  }
}

// Reads from the given offset, which is split into two halves: 0x100000005 becomes Offset 5 and
// OffsetHigh 1. The handle is synchronous, so the file position moves too, and a later Read goes
// on from there.
std::size_t TFileStream::ReadAt(std::uint64_t offset, void* buffer, std::size_t count) {
  const HANDLE h = reinterpret_cast<HANDLE>(::_get_osfhandle(fd_));
  OVERLAPPED at{};
  at.Offset = static_cast<DWORD>(offset);
  at.OffsetHigh = static_cast<DWORD>(offset >> 32);
  DWORD got = 0;
  // At most 1 GiB a call, so fewer bytes than asked for can come back before the end of the file.
  const DWORD chunk = count > 0x40000000u ? 0x40000000u : static_cast<DWORD>(count);
  if (::ReadFile(h, buffer, chunk, &got, &at)) return got;
  // With an explicit offset, reading at or past the end is reported as an error; it becomes the
  // usual 0.
  if (::GetLastError() == ERROR_HANDLE_EOF) return 0;
  RaiseLastError<EReadError>("Cannot read file", path_);
}

// Reads on from the current position; 0 means the end, and a short count does not.
std::size_t TFileStream::Read(void* buffer, std::size_t count) {
  const unsigned chunk = count > INT_MAX ? INT_MAX : static_cast<unsigned>(count);
  const int n = ::_read(fd_, buffer, chunk);
  if (n < 0) RaiseErrno<EReadError>("Cannot read file", path_, errno);
  return static_cast<std::size_t>(n);
}

}  // namespace fm
