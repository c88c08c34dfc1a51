// libharu 2.3.0 reads TrueType faces from files only. Giving the bytes a path
// (platform/FileOfBytes.h) lets its own file loader do the work, subset tags
// included; copying that loader's internals by hand is easy to get subtly
// wrong. Once loaded, the face is read from a memory stream with the same bytes
// instead (through libharu's internal headers, which match the library they
// come with), so the file is not needed when the document is saved.
#include "pdf/TrueTypeCompat.h"

#if !defined(FROSTMARK_HPDF_HAS_TTF_FROM_MEMORY)
#include <hpdf_doc.h>
#include <hpdf_fontdef.h>

#include "platform/FileOfBytes.h"
#endif

namespace fm {

#if !defined(FROSTMARK_HPDF_HAS_TTF_FROM_MEMORY)
namespace {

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
#else
  const FileOfBytes file(data, size);
  if (file.path().empty()) return nullptr;
  const char* name = HPDF_LoadTTFontFromFile(doc, file.path().c_str(), embedding);
  if (name != nullptr && !ReadFaceFromMemory(doc, name, data, size)) name = nullptr;
  return name;
#endif
}

}  // namespace fm
