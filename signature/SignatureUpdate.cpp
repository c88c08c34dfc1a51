// Writing the signature's incremental update after a report's last byte.
#include "signature/SignatureUpdate.h"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <string_view>

#include "crypto/OpenSsl.h"
#include "pdfread/PdfSyntax.h"
#include "platform/TextConversion.h"
#include "signature/UpdateBytes.h"

namespace fm {
namespace {

// Builds the update in two passes. ReadBase first follows startxref, trailer, catalog and page
// tree, and collects what the new objects must repeat or point to. AppendSignatureUpdate then
// copies the document and appends the new objects, numbered from the old /Size, the catalog and
// page rewritten under their own numbers, the cross-reference section and the trailer. Offsets are
// noted as the bytes go out, and /ByteRange is filled in last, because it depends on the final
// length. A document that does not fit ends in a SigningError thrown through Unfit.
struct Base {
  std::uint64_t startxref = 0;
  std::uint64_t size = 0;
  PdfRef root;
  std::vector<PdfEntry> catalog;
  PdfRef page;
  std::vector<PdfEntry> page_dict;
  std::vector<PdfEntry> trailer;
  std::optional<PdfRef> regular_font;  // the page's Liberation Sans (not bold or italic)
};

[[noreturn]] void Unfit(const std::string& what) {
  throw SigningError("the report cannot be signed: " + what);
}

// Only generation 0 is accepted, because the catalog and the page are written back by BeginObject
// as "N 0 obj". A missing row or an unreadable dictionary throws, so callers need no check of
// their own.
std::vector<PdfEntry> Dict(std::string_view text, const PdfXrefSection& xref, PdfRef ref,
                           const char* what) {
  const auto offset = xref.Find(ref.number);
  if (!offset || ref.generation != 0) Unfit(std::string("no ") + what + " object");
  auto dict = ReadPdfObjectDict(text, *offset, ref);
  if (!dict) Unfit(std::string("unreadable ") + what + " object");
  return std::move(*dict);
}

// The page's regular face among the fonts of its resources: the appearance
// draws with it, so that nothing new is embedded.
std::optional<PdfRef> RegularFont(std::string_view text, const PdfXrefSection& xref,
                                  const std::vector<PdfEntry>& page) {
  // Both /Resources and /Font are parsed where they stand; neither is looked up as a reference.
  // Finding no font is no error: the signature then stays invisible.
  const auto resources = ParsePdfDict(PdfLookup(page, "/Resources").value_or(""), 0);
  if (!resources) return std::nullopt;
  const auto fonts = ParsePdfDict(PdfLookup(*resources, "/Font").value_or(""), 0);
  if (!fonts) return std::nullopt;
  for (const auto& [name, value] : *fonts) {
    const auto ref = ParsePdfRef(value);
    const auto offset = ref ? xref.Find(ref->number) : std::nullopt;
    if (!offset) continue;
    const auto font = ReadPdfObjectDict(text, *offset, *ref);
    const std::string_view base = font ? PdfLookup(*font, "/BaseFont").value_or("") : "";
    const std::string_view face = "LiberationSans";
    // Matching the end of the name accepts a subset such as "/ABCDEF+LiberationSans" and passes
    // over "/LiberationSans-Bold". The size test comes first so that the subtraction cannot wrap.
    if (base.size() >= face.size() && base.substr(base.size() - face.size()) == face) return ref;
  }
  return std::nullopt;
}

// A PDF literal string of Windows-1251 bytes.
std::string LiteralString(std::string_view bytes) {
  std::string out = "(";
  char octal[8];
  for (const char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '(' || c == ')' || c == '\\') {
      out += '\\';
      out += c;
    } else if (byte < 0x20 || byte == 0x7F) {
      // Three octal digits even for small values, so that a digit after the escape is not read
      // into it: byte 0x0A followed by "1" gives "\0121".
      std::snprintf(octal, sizeof octal, "\\%03o", byte);
      out += octal;
    } else {
      out += c;
    }
  }
  return out + ")";
}

// A PDF text string of UTF-8 text: UTF-16BE with its byte order mark, in hex.
std::string TextString(std::string_view utf8) {
  std::string out = "<FEFF";
  char unit[8];
  for (wchar_t c : Utf8ToWide(utf8)) {
    auto code = static_cast<std::uint32_t>(c);
    // Where wchar_t has 32 bits, a character above U+FFFF must be split into a surrogate pair:
    // U+1F600 less 0x10000 is 0xF600, which gives D83D and DE00. With 16 bits the halves arrive
    // already split.
    if (code > 0xFFFF) {
      code -= 0x10000;
      std::snprintf(unit, sizeof unit, "%04X", 0xD800 + (code >> 10));
      out += unit;
      code = 0xDC00 + (code & 0x3FF);
    }
    std::snprintf(unit, sizeof unit, "%04X", static_cast<unsigned>(code));
    out += unit;
  }
  return out + ">";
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
  // The upper limit on /Size leaves room for the new object numbers, up to /Size + 3, within 32
  // bits.
  if (!size || !root || *size > 0xFFFFFF00u) Unfit("no /Root or /Size in the trailer");
  base.size = *size;
  base.root = *root;
  base.catalog = Dict(text, *xref, base.root, "catalog");
  // The catalog is copied entry by entry with /AcroForm added, so an existing one would end up
  // written twice. The /Annots test below guards the page in the same way.
  if (PdfLookup(base.catalog, "/AcroForm")) Unfit("it already has a form");

  // The first page: follow the first kid down the page tree.
  auto node = ParsePdfRef(PdfLookup(base.catalog, "/Pages").value_or(""));
  // The depth limit ends the walk when the page tree loops back on itself. A missing /Pages, an
  // empty /Kids and a tree too deep all end in "no page".
  for (int depth = 0; node && depth < kPdfMaxDepth; ++depth) {
    auto dict = Dict(text, *xref, *node, "page");
    if (PdfLookup(dict, "/Type") == "/Page") {
      if (PdfLookup(dict, "/Annots")) Unfit("its page already has annotations");
      base.page = *node;
      base.page_dict = std::move(dict);
      base.regular_font = RegularFont(text, *xref, base.page_dict);
      return base;
    }
    const auto kids = ParsePdfRefArray(PdfLookup(dict, "/Kids").value_or(""));
    if (!kids || kids->empty()) break;
    node = kids->front();
  }
  Unfit("no page");
}

// Keys and values go out with the text and order they were read in, so the rewritten object
// differs from the old one only in what the caller adds.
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
                                      std::size_t contents_bytes, const std::string& signing_time,
                                      const SignatureAppearance& appearance) {
  const std::string_view text(reinterpret_cast<const char*>(document.data()), document.size());
  const Base base = ReadBase(text);
  // New numbers start at the old /Size, the first one unused. With /Size 20 the signature is 20,
  // the field 21, the form 22 and the appearance 23.
  const std::uint64_t sig = base.size;
  const std::uint64_t field = base.size + 1;
  const std::uint64_t form = base.size + 2;
  // Lines without a usable font are dropped without an error, and the widget gets its empty
  // rectangle.
  const bool visible = !appearance.lines.empty() && base.regular_font;
  const std::uint64_t shown = base.size + 3;  // the appearance, when visible

  SignatureUpdate update;
  update.bytes = document;
  auto& out = update.bytes;
  // Keeps the first new object off the document's last line. The byte is added after the original
  // ones, which stay as they were.
  if (!out.empty() && out.back() != '\n') out.push_back('\n');
  UpdateBytes writer(out);
  auto append = [&writer](std::string_view piece) { writer.Append(piece); };
  auto begin_object = [&writer](std::uint64_t number) { writer.BeginObject(number); };

  // Fixed width, filled in once the layout is known.
  const std::string range_placeholder(3 * 11 + 3, ' ');
  begin_object(sig);
  append("<<\n/Type /Sig\n/Filter /Adobe.PPKLite\n/SubFilter /ETSI.CAdES.detached\n/ByteRange ");
  const std::size_t range_at = out.size();
  // Holds 36 blanks: "[0 ", two separators and "]" take 6, which leaves 30, or ten digits for each
  // of the three numbers. Blanks not overwritten remain as white space after the "]".
  append(range_placeholder);
  append("\n/M (" + signing_time + ")\n");
  if (!appearance.reason.empty()) append("/Reason " + TextString(appearance.reason) + "\n");
  append("/Contents ");
  // Must be taken right before the "<" is appended, since both byte ranges are computed from it.
  update.contents_at = out.size();
  update.contents_digits = 2 * contents_bytes;
  append("<" + std::string(update.contents_digits, '0') + ">");
  append("\n>>\nendobj\n");

  // The field and its widget in one dictionary, printed and locked as readers
  // expect of a signature: invisible (an empty rectangle), or its appearance
  // in the page's free lower part, 10 mm from the left and 14 mm up.
  constexpr double kLeft = 28.35, kBottom = 39.7, kWidth = kAppearanceWidth, kLeading = 11,
                   kSize = kAppearanceTextSize;
  // Three lines give 3 * 11 + 6 = 39 points.
  const double height = kLeading * static_cast<double>(appearance.lines.size()) + 6;
  char rect[96];
  std::snprintf(rect, sizeof rect, "[%.2f %.2f %.2f %.2f]", kLeft, kBottom, kLeft + kWidth,
                kBottom + height);
  begin_object(field);
  // The flags 132 are 4 (print) plus 128 (locked). /P names the page, whose rewritten /Annots
  // names this object in turn.
  append("<<\n/Type /Annot\n/Subtype /Widget\n/FT /Sig\n/T (Signature1)\n/V " + Ref(sig) +
         "\n/F 132\n/Rect " + (visible ? std::string(rect) : "[0 0 0 0]") + "\n/P " +
         Ref(base.page.number) + (visible ? "\n/AP << /N " + Ref(shown) + " >>" : "") +
         "\n>>\nendobj\n");
  if (visible) {
    std::string content = "q\n0.2 g\nBT\n/FmR " + std::to_string(static_cast<int>(kSize)) +
                          " Tf\n" + std::to_string(static_cast<int>(kLeading)) + " TL\n";
    char start[48];
    // The first baseline lies one leading below the top and each "T*" goes down 11 more: with
    // three lines the baselines are at 28, 17 and 6.
    std::snprintf(start, sizeof start, "1 0 0 1 0 %.2f Tm\n", height - kLeading);
    content += start;
    for (std::size_t i = 0; i < appearance.lines.size(); ++i)
      content += (i == 0 ? "" : "T* ") + LiteralString(appearance.lines[i]) + " Tj\n";
    content += "ET\nQ\n";
    char box[64];
    // The box has the same width and height as the widget's /Rect, so the appearance is drawn
    // unscaled.
    std::snprintf(box, sizeof box, "[0 0 %.2f %.2f]", kWidth, height);
    begin_object(shown);
    append("<<\n/Type /XObject\n/Subtype /Form\n/BBox " + std::string(box) +
           "\n/Resources << /Font << /FmR " + Ref(base.regular_font->number) + " >> >>\n/Length " +
           std::to_string(content.size()) + "\n>>\nstream\n" + content + "endstream\nendobj\n");
  }
  begin_object(form);
  append("<<\n/Fields [" + Ref(field) + "]\n/SigFlags 3\n>>\nendobj\n");
  // Reusing the catalog's number makes the new section's row take the place of the old one; the
  // page below is replaced likewise.
  begin_object(base.root.number);
  append("<<\n" + Entries(base.catalog) + "/AcroForm " + Ref(form) + "\n>>\nendobj\n");
  begin_object(base.page.number);
  append("<<\n" + Entries(base.page_dict) + "/Annots [" + Ref(field) + "]\n>>\nendobj\n");

  // Has to follow the last BeginObject, since only objects begun by now get a row.
  const std::size_t xref_at = writer.AppendCrossReference();
  std::string trailer = "trailer\n<<\n/Size " + std::to_string(base.size + (visible ? 4 : 3)) +
                        "\n/Root " + Ref(base.root.number) + "\n";
  for (const char* key : {"/Info", "/ID"}) {
    if (const auto value = PdfLookup(base.trailer, key))
      trailer.append(key).append(" ").append(*value).append("\n");
  }
  trailer += "/Prev " + std::to_string(base.startxref) + "\n>>\nstartxref\n" +
             std::to_string(xref_at) + "\n%%EOF\n";
  append(trailer);

  // The last range runs to the end of the file, so this waits until the trailer is written. With
  // contents_at 1000, 200 digits and 1500 bytes in all, the result is [0 1000 1202 298].
  const std::string ranges = "[0 " + std::to_string(update.contents_at) + " " +
                             std::to_string(update.SecondRangeAt()) + " " +
                             std::to_string(out.size() - update.SecondRangeAt()) + "]";
  // Overwrites the blanks in place. Inserting would shift the offsets already written to the
  // cross-reference section.
  std::copy(ranges.begin(), ranges.end(), out.begin() + static_cast<std::ptrdiff_t>(range_at));
  return update;
}

}  // namespace fm
