// The incremental update that adds an invisible signature to a sealed report:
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

// Appends the update to document (a report as the PDF library wrote it, with a
// classic cross-reference table), with room for contents_bytes bytes of
// signature and the /ByteRange already filled in. signing_time is a PDF date
// ("D:20261215120000Z"). Throws SigningError when the document's structure is
// not one it can follow.
SignatureUpdate AppendSignatureUpdate(const std::vector<unsigned char>& document,
                                      std::size_t contents_bytes, const std::string& signing_time);

}  // namespace fm
