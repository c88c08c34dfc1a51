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
  fd_ = ::_open_osfhandle(reinterpret_cast<intptr_t>(file.Get()), _O_RDONLY | _O_BINARY);
  if (fd_ < 0) RaiseErrno<EFOpenError>("Cannot open file", path, EMFILE);
  file.Release();  // the descriptor owns it now
  size_ = (static_cast<std::uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
}

TFileStream::TFileStream(int fd, std::string name)
    : path_(std::move(name)), fd_(fd), owned_(false) {
  ::_setmode(fd_, _O_BINARY);
}

TFileStream::~TFileStream() {
  if (owned_ && fd_ >= 0) ::_close(fd_);
}

std::size_t TFileStream::Read(void* buffer, std::size_t count) {
  const unsigned chunk = count > INT_MAX ? INT_MAX : static_cast<unsigned>(count);
  const int n = ::_read(fd_, buffer, chunk);
  if (n < 0) RaiseErrno<EReadError>("Cannot read file", path_, errno);
  return static_cast<std::size_t>(n);
}

}  // namespace fm
