// Loading a TrueType face from bytes in memory, also with libharu versions
// (2.3.0, Debian 12) that can only load faces from a named file.
#pragma once

#include <hpdf.h>

namespace fm {

// Registers the face with the document as HPDF_LoadTTFontFromMemory would and
// returns libharu's name for it (owned by the document), or null when the face
// could not be loaded. The document keeps what it needs: the bytes may be
// released as soon as this returns. Every face gets its own subset tag.
const char* LoadTTFontFromMemory(HPDF_Doc doc, const unsigned char* data, unsigned size,
                                 bool embed);

}  // namespace fm
