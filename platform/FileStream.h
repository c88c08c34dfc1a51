// TFileStream: a file opened for reading, raising an fm::Exception on every
// failure. Reports are written through SaveFile (platform/SaveFile.h).
// Seam: backends in platform/linux/, platform/win32/.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/Exception.h"

namespace fm {

// Files are only opened for reading this way.
class TFileStream {
 public:
  // Opens an existing regular file, read only. Raises EFOpenError naming the
  // file and the reason. Only regular files open: a directory, a FIFO, a socket
  // or a device is looked at without being opened and refused with
  // EFNotRegularFile, so reading never blocks on something that is not a file
  // nor acts on a device.
  explicit TFileStream(const std::string& path);
  // A stream already open (standard input, a pipe), read from where it stands to
  // its end; name stands for it in messages. The descriptor stays the caller's
  // and open. Size() is 0: the size is not known in advance.
  TFileStream(int fd, std::string name);
  ~TFileStream();

  TFileStream(const TFileStream&) = delete;
  TFileStream& operator=(const TFileStream&) = delete;

  // Size of the file when it was opened, in bytes.
  std::uint64_t Size() const { return size_; }

  // Reads up to count bytes; returns the number read, 0 at the end of the file.
  // Raises EReadError on an I/O error.
  std::size_t Read(void* buffer, std::size_t count);

 private:
  std::string path_;
  int fd_ = -1;
  bool owned_ = true;
  std::uint64_t size_ = 0;
};

}  // namespace fm
