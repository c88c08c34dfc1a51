// Bytes in memory under a path that a library's own file loader can open
// (fopen), for as long as the object lives: on Linux a memory file that never
// reaches a disk, on Windows a temporary file removed at the end.
// Seam: backends in platform/linux/, platform/win32/.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

namespace fm {

class FileOfBytes {
 public:
  FileOfBytes(const unsigned char* data, std::size_t size);
  ~FileOfBytes();
  FileOfBytes(const FileOfBytes&) = delete;
  FileOfBytes& operator=(const FileOfBytes&) = delete;

  // The path fopen takes (in the ANSI code page on Windows); empty when the
  // file could not be made.
  const std::string& path() const { return path_; }

 private:
  struct Held;  // what the backend removes at the end
  std::unique_ptr<Held> held_;
  std::string path_;
};

}  // namespace fm
