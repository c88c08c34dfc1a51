// A file embedded in the document as a whole (not on a page): listed in the
// catalog's /Names /EmbeddedFiles tree and its /AF, so that any PDF tool lists
// and extracts it. libharu's own HPDF_AttachFile reads a path and names the
// file by that path, with /Type /F; this builds the Filespec as readers expect
// it, from bytes in memory, with libharu's object API.
#pragma once

#include <hpdf.h>

#include <string>
#include <string_view>

namespace fm {

struct EmbeddedFile {
  std::string key;          // the name-tree key (ASCII) readers of our own look it up by
  std::string file_name;    // /UF as UTF-8; /F is its printable ASCII form
  std::string description;  // /Desc, ASCII
  std::string mime;         // /Subtype of the stream, "application/json"
  std::string_view bytes;   // the content, compressed in the file
};

// Adds file to doc's objects, after those already made: what is written
// before them (document information, pages) keeps its place and its bytes.
// Files are added in the order of their keys. False when a key does not sort
// after the last one added, or when libharu refused a call; the document then
// cannot be saved (SaveToMemory gives nothing), so that it never goes out
// without the file.
bool EmbedFile(HPDF_Doc doc, const EmbeddedFile& file);

}  // namespace fm
