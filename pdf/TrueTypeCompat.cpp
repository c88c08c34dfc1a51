// libharu 2.3.0 reads TrueType faces from files only. Giving the bytes a name
// in memory (memfd) lets its own file loader do the work, subset tags included;
// copying that loader's internals by hand is easy to get subtly wrong. Windows
// has no memory files: the bytes go to a temporary file for the loader, which
// then reads them from a memory stream of its own instead (libharu is linked
// statically there, with its internal headers), so the file goes at once.
#include "pdf/TrueTypeCompat.h"

#if !defined(FROSTMARK_HPDF_HAS_TTF_FROM_MEMORY)
#if defined(__linux__)
#include <sys/mman.h>
#include <unistd.h>

#include <string>
#elif defined(_WIN32)
#include <hpdf_doc.h>
#include <hpdf_fontdef.h>
#include <windows.h>

#include <string>
#else
#error "LoadTTFontFromMemory needs libharu 2.4 (HPDF_LoadTTFontFromMemory) or Linux (memfd)"
#endif
#endif

namespace fm {

#if !defined(FROSTMARK_HPDF_HAS_TTF_FROM_MEMORY) && defined(_WIN32)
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

// The face's bytes in a new temporary file; its path, or empty.
std::wstring WriteTemporaryFace(const unsigned char* data, unsigned size) {
  wchar_t folder[MAX_PATH + 1];
  wchar_t path[MAX_PATH + 1];
  const DWORD n = ::GetTempPathW(MAX_PATH + 1, folder);
  if (n == 0 || n > MAX_PATH || ::GetTempFileNameW(folder, L"fmf", 0, path) == 0) return {};
  const HANDLE file = ::CreateFileW(path, GENERIC_WRITE, 0, nullptr, TRUNCATE_EXISTING,
                                    FILE_ATTRIBUTE_TEMPORARY, nullptr);
  DWORD written = 0;
  const bool ok = file != INVALID_HANDLE_VALUE &&
                  ::WriteFile(file, data, size, &written, nullptr) && written == size;
  if (file != INVALID_HANDLE_VALUE) ::CloseHandle(file);
  if (!ok) {
    ::DeleteFileW(path);
    return {};
  }
  return path;
}

// Hands the embedded face's reading from the file to a memory stream with the
// same bytes; false when the document keeps reading the file.
bool ReadFaceFromMemory(HPDF_Doc doc, const char* name, const unsigned char* data, unsigned size) {
  const HPDF_FontDef def = HPDF_Doc_FindFontDef(doc, name);
  if (def == nullptr) return false;
  auto* attr = static_cast<HPDF_TTFontDefAttr>(def->attr);
  if (attr->stream == nullptr) return true;  // not embedded: nothing is read later
  const HPDF_Stream memory = HPDF_MemStream_New(doc->mmgr, size);
  if (memory == nullptr) return false;
  if (HPDF_Stream_Write(memory, data, size) != HPDF_OK ||
      HPDF_Stream_Seek(memory, 0, HPDF_SEEK_SET) != HPDF_OK) {
    HPDF_Stream_Free(memory);
    return false;
  }
  HPDF_Stream_Free(attr->stream);  // closes the file
  attr->stream = memory;
  return true;
}

}  // namespace
#endif

const char* LoadTTFontFromMemory(HPDF_Doc doc, const unsigned char* data, unsigned size,
                                 bool embed) {
  const HPDF_BOOL embedding = embed ? HPDF_TRUE : HPDF_FALSE;
#if defined(FROSTMARK_HPDF_HAS_TTF_FROM_MEMORY)
  return HPDF_LoadTTFontFromMemory(doc, data, size, embedding);
#elif defined(_WIN32)
  const std::wstring path = WriteTemporaryFace(data, size);
  if (path.empty()) return nullptr;
  const std::string ansi = AnsiPath(path);
  const char* name = ansi.empty() ? nullptr : HPDF_LoadTTFontFromFile(doc, ansi.c_str(), embedding);
  if (name != nullptr && !ReadFaceFromMemory(doc, name, data, size)) name = nullptr;
  ::DeleteFileW(path.c_str());
  return name;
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
