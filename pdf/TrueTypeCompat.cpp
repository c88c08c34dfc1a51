// libharu 2.3.0 reads TrueType faces from files only. Giving the bytes a name
// in memory (memfd) lets its own file loader do the work, subset tags included;
// copying that loader's internals by hand is easy to get subtly wrong.
#include "pdf/TrueTypeCompat.h"

#if !defined(FROSTMARK_HPDF_HAS_TTF_FROM_MEMORY)
#if defined(__linux__)
#include <sys/mman.h>
#include <unistd.h>

#include <string>
#else
#error "LoadTTFontFromMemory needs libharu 2.4 (HPDF_LoadTTFontFromMemory) or Linux (memfd)"
#endif
#endif

namespace fm {

const char* LoadTTFontFromMemory(HPDF_Doc doc, const unsigned char* data, unsigned size,
                                 bool embed) {
  const HPDF_BOOL embedding = embed ? HPDF_TRUE : HPDF_FALSE;
#if defined(FROSTMARK_HPDF_HAS_TTF_FROM_MEMORY)
  return HPDF_LoadTTFontFromMemory(doc, data, size, embedding);
#else
  const int fd = memfd_create("frostmark-font", MFD_CLOEXEC);
  if (fd < 0) return nullptr;
  unsigned written = 0;
  while (written < size) {
    const ssize_t n = write(fd, data + written, size - written);
    if (n <= 0) {
      close(fd);
      return nullptr;
    }
    written += static_cast<unsigned>(n);
  }
  // libharu opens the path itself and keeps that handle until the document is
  // freed (an embedded face is read again when the document is saved), so the
  // memory file lives on after our descriptor is closed.
  const std::string path = "/proc/self/fd/" + std::to_string(fd);
  const char* name = HPDF_LoadTTFontFromFile(doc, path.c_str(), embedding);
  close(fd);
  return name;
#endif
}

}  // namespace fm
