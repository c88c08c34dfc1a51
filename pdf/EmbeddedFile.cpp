// The document-level embedded file, built from libharu's objects.
#include "pdf/EmbeddedFile.h"

#include <vector>

#include "platform/Utf8.h"

namespace fm {
namespace {

// /F: readers without /UF see this; each character outside printable ASCII
// becomes one '_'.
std::string AsciiName(std::string_view name) {
  std::string ascii;
  for (std::size_t i = 0; i < name.size();) {
    const std::size_t length = Utf8SequenceLength(name.substr(i));
    const auto byte = static_cast<unsigned char>(name[i]);
    ascii += length == 1 && byte >= 0x20 && byte < 0x7F ? name[i] : '_';
    i += length;
  }
  return ascii;
}

// A text string in UTF-16BE with its byte order mark, as /UF asks.
std::vector<HPDF_BYTE> Utf16BeText(std::string_view utf8) {
  std::vector<HPDF_BYTE> out = {0xFE, 0xFF};
  const auto unit = [&out](char32_t u) {
    out.push_back(static_cast<HPDF_BYTE>(u >> 8));
    out.push_back(static_cast<HPDF_BYTE>(u & 0xFF));
  };
  for (std::size_t i = 0; i < utf8.size();) {
    char32_t code = U'\uFFFD';
    const std::string_view rest = utf8.substr(i);
    const std::size_t length = Utf8CharLength(rest, code);
    i += length != 0 ? length : Utf8SequenceLength(rest);
    if (length == 0) code = U'\uFFFD';
    if (code >= 0x10000) {
      unit(0xD800 + ((code - 0x10000) >> 10));
      unit(0xDC00 + ((code - 0x10000) & 0x3FF));
    } else {
      unit(code);
    }
  }
  return out;
}

// The flat name tree's array, when key sorts after every key it holds.
// libharu's HPDF_NameTree_Add puts a key that sorts before the only one at the
// end (readers that search the tree, qpdf among them, then miss it), and its
// HPDF_Array_Insert cannot place an indirect object: files are appended in
// the order of their keys instead.
HPDF_Array ArrayToAppendTo(HPDF_Dict tree, HPDF_String key) {
  auto* items = static_cast<HPDF_Array>(HPDF_Dict_GetItem(tree, "Names", HPDF_OCLASS_ARRAY));
  if (items == nullptr) return nullptr;
  const HPDF_UINT count = HPDF_Array_Items(items);
  if (count < 2) return items;
  auto* last = static_cast<HPDF_String>(HPDF_Array_GetItem(items, count - 2, HPDF_OCLASS_STRING));
  return last != nullptr && HPDF_String_Cmp(key, last) > 0 ? items : nullptr;
}

}  // namespace

bool EmbedFile(HPDF_Doc doc, const EmbeddedFile& file) {
  if (!HPDF_HasDoc(doc)) return false;
  HPDF_MMgr mmgr = doc->mmgr;
  HPDF_Xref xref = doc->xref;
  // The catalog's /Names and its /EmbeddedFiles tree, made on first use from
  // plain dictionaries (libharu's name-dictionary header is not installed
  // everywhere).
  const auto child = [&](HPDF_Dict parent, const char* name) -> HPDF_Dict {
    auto* dict = static_cast<HPDF_Dict>(HPDF_Dict_GetItem(parent, name, HPDF_OCLASS_DICT));
    if (dict != nullptr) return dict;
    dict = HPDF_Dict_New(mmgr);
    if (dict == nullptr || HPDF_Xref_Add(xref, dict) != HPDF_OK) return nullptr;
    return HPDF_Dict_Add(parent, name, dict) == HPDF_OK ? dict : nullptr;
  };
  HPDF_Dict names = child(doc->catalog, "Names");
  HPDF_Dict tree = names != nullptr ? child(names, "EmbeddedFiles") : nullptr;
  if (tree == nullptr) return false;
  if (HPDF_Dict_GetItem(tree, "Names", HPDF_OCLASS_ARRAY) == nullptr) {
    HPDF_Array items = HPDF_Array_New(mmgr);
    if (items == nullptr || HPDF_Dict_Add(tree, "Names", items) != HPDF_OK) return false;
  }
  HPDF_String key = HPDF_String_New(mmgr, file.key.c_str(), nullptr);
  if (key == nullptr) return false;
  HPDF_Array items = ArrayToAppendTo(tree, key);
  if (items == nullptr) {
    HPDF_String_Free(key);
    // As when libharu refuses a call: the document cannot be saved without it.
    HPDF_SetError(&doc->error, HPDF_INVALID_PARAMETER, 0);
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

  // The /Filespec dictionary the name tree and /AF point at.
  HPDF_Dict spec = HPDF_Dict_New(mmgr);
  if (spec == nullptr || HPDF_Xref_Add(xref, spec) != HPDF_OK) return false;
  HPDF_Dict ef = HPDF_Dict_New(mmgr);
  const std::vector<HPDF_BYTE> unicode = Utf16BeText(file.file_name);
  HPDF_Binary uf = HPDF_Binary_New(mmgr, const_cast<HPDF_BYTE*>(unicode.data()),
                                   static_cast<HPDF_UINT>(unicode.size()));
  HPDF_String f = HPDF_String_New(mmgr, AsciiName(file.file_name).c_str(), nullptr);
  HPDF_String desc = HPDF_String_New(mmgr, file.description.c_str(), nullptr);
  if (ef == nullptr || uf == nullptr || f == nullptr || desc == nullptr) return false;
  status |= HPDF_Dict_AddName(spec, "Type", "Filespec");
  status |= HPDF_Dict_Add(spec, "F", f);
  status |= HPDF_Dict_Add(spec, "UF", uf);
  status |= HPDF_Dict_Add(spec, "Desc", desc);
  status |= HPDF_Dict_AddName(spec, "AFRelationship", "Data");
  status |= HPDF_Dict_Add(ef, "F", stream);
  status |= HPDF_Dict_Add(spec, "EF", ef);
  status |= HPDF_Array_Add(items, key);
  status |= HPDF_Array_Add(items, spec);

  // PDF 2.0's associated files: the data the document is a rendering of.
  HPDF_Array af = HPDF_Array_New(mmgr);
  if (af == nullptr) return false;
  status |= HPDF_Array_Add(af, spec);
  status |= HPDF_Dict_Add(doc->catalog, "AF", af);
  return status == HPDF_OK;
}

}  // namespace fm
