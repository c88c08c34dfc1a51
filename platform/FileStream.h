// TFileStream: a file opened for reading, raising an fm::Exception on every
// failure. Reports are written through SaveFile (platform/SaveFile.h).
// Seam: backends in platform/linux/, platform/win32/.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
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

  // Everything left in the stream fd (standard input) copied into an anonymous
  // file of its own, gone when the result closes, so that it can be read at any
  // place like a file: memory stays the same whatever the input's size. Size() is
  // what was copied. Raises EReadError when reading fd fails, EFCreateError or
  // EWriteError when no such file can be made or written (a full temporary
  // folder), and EFTooLarge as soon as the stream holds more than most bytes
  // (nothing past them is read or written).
  static std::unique_ptr<TFileStream> Spool(int fd, const std::string& name, std::uint64_t most);

  TFileStream(const TFileStream&) = delete;
  TFileStream& operator=(const TFileStream&) = delete;

  // Size of the file when it was opened, in bytes.
  std::uint64_t Size() const { return size_; }

  // Reads up to count bytes; returns the number read, 0 at the end of the file.
  // Raises EReadError on an I/O error.
  std::size_t Read(void* buffer, std::size_t count);

  // Reads up to count bytes at offset; 0 at or after the end. A file is read
  // either this way or by Read: ReadAt leaves Read's position undefined.
  // Raises EReadError on an I/O error, and for a stream that cannot seek.
  std::size_t ReadAt(std::uint64_t offset, void* buffer, std::size_t count);

 private:
  TFileStream() = default;
  // The backend's part of Spool: an anonymous file to copy into (*folder: where
  // it lies, for messages), and writing all of data to it.
  static std::unique_ptr<TFileStream> CreateSpool(const std::string& name, std::string* folder);
  void WriteAll(const char* data, std::size_t size, const std::string& folder);

  std::string path_;
  int fd_ = -1;
  bool owned_ = true;
  std::uint64_t size_ = 0;
};

}  // namespace fm
