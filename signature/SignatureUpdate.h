// The incremental update that adds a signature to a sealed report (invisible,
// or with an appearance of its own on the page):
// a signature dictionary with a /Contents placeholder, its field and widget on
// the first page, a new catalog with the form, and a cross-reference section
// pointing back at the document's own. The bytes before it stay as they are.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace fm {

struct SignatureUpdate {
  std::vector<unsigned char> bytes;  // the document with the update appended
  std::size_t contents_at = 0;       // offset of the '<' that opens /Contents
  std::size_t contents_digits = 0;   // hexadecimal digits between '<' and '>'
  // The two byte ranges the signature covers: [0, contents_at) and from just
  // after the '>' to the end.
  std::size_t SecondRangeAt() const { return contents_at + contents_digits + 2; }
};

// What a signature shows on the page: lines of text in Windows-1251, drawn
// with the page's own regular face (whose glyphs for them the page must
// embed), and the meaning for the signature dictionary's /Reason (UTF-8).
// No lines: the signature stays invisible. timestamp_line follows the lines
// only on a signature that carries its time-stamp token (SignSealedReport).
struct SignatureAppearance {
  std::vector<std::string> lines;
  std::string reason;
  std::string timestamp_line;
};

// The appearance's lines are set at this size in points, and must fit in
// this width (each line is one line: nothing wraps).
inline constexpr double kAppearanceTextSize = 8;
inline constexpr double kAppearanceWidth = 340;

// Appends the update to document (a report as the PDF library wrote it, with a
// classic cross-reference table), with room for contents_bytes bytes of
// signature and the /ByteRange already filled in. signing_time is a PDF date
// ("D:20261215120000Z"). Throws SigningError when the document's structure is
// not one it can follow.
// With an appearance the widget shows its lines in the page's free lower part,
// printed with the page.
SignatureUpdate AppendSignatureUpdate(const std::vector<unsigned char>& document,
                                      std::size_t contents_bytes, const std::string& signing_time,
                                      const SignatureAppearance& appearance = {});

}  // namespace fm
