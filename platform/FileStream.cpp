// The portable part of the file stream: standard input copied into an
// anonymous file, through the backend's file and writes.
#include "platform/FileStream.h"

namespace fm {

std::unique_ptr<TFileStream> TFileStream::Spool(int fd, const std::string& name,
                                                std::uint64_t most) {
  constexpr std::size_t kChunk = 64 * 1024;
  std::string folder;
  std::unique_ptr<TFileStream> spool = CreateSpool(name, &folder);
  TFileStream source(fd, name);
  const std::unique_ptr<char[]> chunk(new char[kChunk]);
  for (std::size_t got; (got = source.Read(chunk.get(), kChunk)) != 0;) {
    if (got > most - spool->size_)
      throw EFTooLarge("Cannot read " + name + ": more than " + std::to_string(most) + " bytes",
                       "too large");
    spool->WriteAll(chunk.get(), got, folder);
    spool->size_ += got;
  }
  return spool;
}

}  // namespace fm
