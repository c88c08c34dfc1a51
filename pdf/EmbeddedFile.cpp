// The document-level embedded file, built from libharu's objects.
#include "pdf/EmbeddedFile.h"

#include <hpdf_namedict.h>

#include <vector>

namespace fm {
namespace {

// /F: readers without /UF see this; bytes outside printable ASCII become '_'.
std::string AsciiName(std::string_view name) {
  std::string ascii;
  for (const char c : name) {
    const auto byte = static_cast<unsigned char>(c);
    // A UTF-8 sequence is one '_': only its lead byte gives one.
    if (byte >= 0x80 && byte < 0xC0) continue;
    ascii += byte >= 0x20 && byte < 0x7F ? c : '_';
  }
  return ascii;
}

// A text string in UTF-16BE with its byte order mark, as /UF asks.
std::vector<HPDF_BYTE> Utf16BeText(std::string_view utf8) {
  std::vector<HPDF_BYTE> out = {0xFE, 0xFF};
  const auto unit = [&out](unsigned u) {
    out.push_back(static_cast<HPDF_BYTE>(u >> 8));
    out.push_back(static_cast<HPDF_BYTE>(u & 0xFF));
  };
  for (std::size_t i = 0; i < utf8.size();) {
    const auto b = static_cast<unsigned char>(utf8[i]);
    const int extra = b < 0x80 ? 0 : b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : b >= 0xC0 ? 1 : -1;
    unsigned code = extra == 0 ? b : extra == 1 ? b & 0x1Fu : extra == 2 ? b & 0x0Fu : b & 0x07u;
    bool good = extra >= 0 && i + static_cast<std::size_t>(extra) < utf8.size();
    for (int k = 1; good && k <= extra; ++k) {
      const auto c = static_cast<unsigned char>(utf8[i + static_cast<std::size_t>(k)]);
      good = (c & 0xC0) == 0x80;
      code = code << 6 | (c & 0x3Fu);
    }
    if (!good) {
      unit(0xFFFD);
      ++i;
      continue;
    }
    i += static_cast<std::size_t>(extra) + 1;
    if (code >= 0x10000) {
      code -= 0x10000;
      unit(0xD800 + (code >> 10));
      unit(0xDC00 + (code & 0x3FF));
    } else {
      unit(code);
    }
  }
  return out;
}

}  // namespace

bool EmbedFile(HPDF_Doc doc, const EmbeddedFile& file) {
  if (!HPDF_HasDoc(doc)) return false;
  HPDF_MMgr mmgr = doc->mmgr;
  HPDF_Xref xref = doc->xref;
  HPDF_NameDict names = HPDF_Catalog_GetNames(doc->catalog);
  if (names == nullptr) {
    names = HPDF_NameDict_New(mmgr, xref);
    if (names == nullptr || HPDF_Catalog_SetNames(doc->catalog, names) != HPDF_OK) return false;
  }
  HPDF_NameTree tree = HPDF_NameDict_GetNameTree(names, HPDF_NAME_EMBEDDED_FILES);
  if (tree == nullptr) {
    tree = HPDF_NameTree_New(mmgr, xref);
    if (tree == nullptr ||
        HPDF_NameDict_SetNameTree(names, HPDF_NAME_EMBEDDED_FILES, tree) != HPDF_OK)
      return false;
  }

  // The stream: compressed, with its type, MIME type and uncompressed size.
  HPDF_Dict stream = HPDF_DictStream_New(mmgr, xref);
  if (stream == nullptr) return false;
  stream->filter = HPDF_STREAM_FILTER_FLATE_DECODE;
  HPDF_Dict params = HPDF_Dict_New(mmgr);
  if (params == nullptr) return false;
  HPDF_STATUS status = HPDF_Dict_AddName(stream, "Type", "EmbeddedFile");
  status |= HPDF_Dict_AddName(stream, "Subtype", file.mime.c_str());
  status |= HPDF_Dict_AddNumber(params, "Size", static_cast<HPDF_INT32>(file.bytes.size()));
  status |= HPDF_Dict_Add(stream, "Params", params);
  status |= HPDF_Stream_Write(stream->stream, reinterpret_cast<const HPDF_BYTE*>(file.bytes.data()),
                              static_cast<HPDF_UINT>(file.bytes.size()));

  // The file specification the name tree and /AF point at.
  HPDF_Dict spec = HPDF_Dict_New(mmgr);
  if (spec == nullptr || HPDF_Xref_Add(xref, spec) != HPDF_OK) return false;
  HPDF_Dict ef = HPDF_Dict_New(mmgr);
  const std::vector<HPDF_BYTE> unicode = Utf16BeText(file.file_name);
  HPDF_Binary uf = HPDF_Binary_New(mmgr, const_cast<HPDF_BYTE*>(unicode.data()),
                                   static_cast<HPDF_UINT>(unicode.size()));
  HPDF_String f = HPDF_String_New(mmgr, AsciiName(file.file_name).c_str(), nullptr);
  HPDF_String desc = HPDF_String_New(mmgr, file.description.c_str(), nullptr);
  HPDF_String key = HPDF_String_New(mmgr, file.key.c_str(), nullptr);
  if (ef == nullptr || uf == nullptr || f == nullptr || desc == nullptr || key == nullptr)
    return false;
  status |= HPDF_Dict_AddName(spec, "Type", "Filespec");
  status |= HPDF_Dict_Add(spec, "F", f);
  status |= HPDF_Dict_Add(spec, "UF", uf);
  status |= HPDF_Dict_Add(spec, "Desc", desc);
  status |= HPDF_Dict_AddName(spec, "AFRelationship", "Data");
  status |= HPDF_Dict_Add(ef, "F", stream);
  status |= HPDF_Dict_Add(spec, "EF", ef);
  status |= HPDF_NameTree_Add(tree, key, spec);

  // PDF 2.0's associated files: the data the document is a rendering of.
  HPDF_Array af = HPDF_Array_New(mmgr);
  if (af == nullptr) return false;
  status |= HPDF_Array_Add(af, spec);
  status |= HPDF_Dict_Add(doc->catalog, "AF", af);
  return status == HPDF_OK;
}

}  // namespace fm
