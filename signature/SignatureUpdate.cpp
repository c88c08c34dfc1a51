// Writing the signature's incremental update after a report's last byte.
#include "signature/SignatureUpdate.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <string_view>

#include "crypto/OpenSsl.h"
#include "pdfread/PdfSyntax.h"

namespace fm {
namespace {

struct Base {
  std::uint64_t startxref = 0;
  std::uint64_t size = 0;
  PdfRef root;
  std::vector<PdfEntry> catalog;
  PdfRef page;
  std::vector<PdfEntry> page_dict;
  std::vector<PdfEntry> trailer;
};

[[noreturn]] void Unfit(const std::string& what) {
  throw SigningError("the report cannot be signed: " + what);
}

std::vector<PdfEntry> Dict(std::string_view text, const PdfXrefSection& xref, PdfRef ref,
                           const char* what) {
  const auto offset = xref.Find(ref.number);
  if (!offset || ref.generation != 0) Unfit(std::string("no ") + what + " object");
  auto dict = ReadPdfObjectDict(text, *offset, ref);
  if (!dict) Unfit(std::string("unreadable ") + what + " object");
  return std::move(*dict);
}

Base ReadBase(std::string_view text) {
  Base base;
  const auto startxref = FindPdfStartXref(text);
  if (!startxref) Unfit("no startxref");
  base.startxref = *startxref;
  const auto xref = ReadPdfXref(text, base.startxref);
  if (!xref) Unfit("no cross-reference table");
  base.trailer = xref->trailer;
  const auto size = ParsePdfUnsigned(PdfLookup(base.trailer, "/Size").value_or(""));
  const auto root = ParsePdfRef(PdfLookup(base.trailer, "/Root").value_or(""));
  if (!size || !root || *size > 0xFFFFFF00u) Unfit("no /Root or /Size in the trailer");
  base.size = *size;
  base.root = *root;
  base.catalog = Dict(text, *xref, base.root, "catalog");
  if (PdfLookup(base.catalog, "/AcroForm")) Unfit("it already has a form");

  // The first page: follow the first kid down the page tree.
  auto node = ParsePdfRef(PdfLookup(base.catalog, "/Pages").value_or(""));
  for (int depth = 0; node && depth < kPdfMaxDepth; ++depth) {
    auto dict = Dict(text, *xref, *node, "page");
    if (PdfLookup(dict, "/Type") == "/Page") {
      if (PdfLookup(dict, "/Annots")) Unfit("its page already has annotations");
      base.page = *node;
      base.page_dict = std::move(dict);
      return base;
    }
    const auto kids = ParsePdfRefArray(PdfLookup(dict, "/Kids").value_or(""));
    if (!kids || kids->empty()) break;
    node = kids->front();
  }
  Unfit("no page");
}

std::string Entries(const std::vector<PdfEntry>& entries) {
  std::string text;
  for (const auto& [key, value] : entries) {
    text.append(key).append(" ").append(value).append("\n");
  }
  return text;
}

std::string Ref(std::uint64_t number) { return std::to_string(number) + " 0 R"; }

}  // namespace

SignatureUpdate AppendSignatureUpdate(const std::vector<unsigned char>& document,
                                      std::size_t contents_bytes, const std::string& signing_time) {
  const std::string_view text(reinterpret_cast<const char*>(document.data()), document.size());
  const Base base = ReadBase(text);
  const std::uint64_t sig = base.size;
  const std::uint64_t field = base.size + 1;
  const std::uint64_t form = base.size + 2;

  SignatureUpdate update;
  update.bytes = document;
  auto& out = update.bytes;
  if (!out.empty() && out.back() != '\n') out.push_back('\n');
  std::map<std::uint64_t, std::size_t> offsets;
  auto append = [&out](std::string_view piece) {
    out.insert(out.end(), piece.begin(), piece.end());
  };
  auto begin_object = [&](std::uint64_t number) {
    offsets[number] = out.size();
    append(std::to_string(number) + " 0 obj\n");
  };

  // Fixed width, filled in once the layout is known.
  const std::string range_placeholder(3 * 11 + 3, ' ');
  begin_object(sig);
  append("<<\n/Type /Sig\n/Filter /Adobe.PPKLite\n/SubFilter /ETSI.CAdES.detached\n/ByteRange ");
  const std::size_t range_at = out.size();
  append(range_placeholder);
  append("\n/M (" + signing_time + ")\n/Contents ");
  update.contents_at = out.size();
  update.contents_digits = 2 * contents_bytes;
  append("<" + std::string(update.contents_digits, '0') + ">");
  append("\n>>\nendobj\n");

  // The field and its widget in one dictionary: invisible (an empty rectangle,
  // hidden from view but printed and locked as readers expect of a signature).
  begin_object(field);
  append("<<\n/Type /Annot\n/Subtype /Widget\n/FT /Sig\n/T (Signature1)\n/V " + Ref(sig) +
         "\n/F 132\n/Rect [0 0 0 0]\n/P " + Ref(base.page.number) + "\n>>\nendobj\n");
  begin_object(form);
  append("<<\n/Fields [" + Ref(field) + "]\n/SigFlags 3\n>>\nendobj\n");
  begin_object(base.root.number);
  append("<<\n" + Entries(base.catalog) + "/AcroForm " + Ref(form) + "\n>>\nendobj\n");
  begin_object(base.page.number);
  append("<<\n" + Entries(base.page_dict) + "/Annots [" + Ref(field) + "]\n>>\nendobj\n");

  const std::size_t xref_at = out.size();
  append("xref\n0 1\n0000000000 65535 f\r\n");
  char line[32];
  for (const auto& [number, offset] : offsets) {
    std::snprintf(line, sizeof line, "%010zu 00000 n\r\n", offset);
    append(std::to_string(number) + " 1\n" + line);
  }
  std::string trailer = "trailer\n<<\n/Size " + std::to_string(base.size + 3) + "\n/Root " +
                        Ref(base.root.number) + "\n";
  for (const char* key : {"/Info", "/ID"}) {
    if (const auto value = PdfLookup(base.trailer, key))
      trailer.append(key).append(" ").append(*value).append("\n");
  }
  trailer += "/Prev " + std::to_string(base.startxref) + "\n>>\nstartxref\n" +
             std::to_string(xref_at) + "\n%%EOF\n";
  append(trailer);

  const std::string ranges = "[0 " + std::to_string(update.contents_at) + " " +
                             std::to_string(update.SecondRangeAt()) + " " +
                             std::to_string(out.size() - update.SecondRangeAt()) + "]";
  std::copy(ranges.begin(), ranges.end(), out.begin() + static_cast<std::ptrdiff_t>(range_at));
  return update;
}

}  // namespace fm
