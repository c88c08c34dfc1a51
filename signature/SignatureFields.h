// The signatures a PDF holds, found the way PDF readers find them: through each
// revision's catalog, its form (/AcroForm /Fields, down /Kids) and the signature
// fields' values; and any other object that looks like a signature dictionary,
// which no field then holds. Each is taken apart for the checks that follow.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "pdfread/PdfDocument.h"

namespace fm {

// One signature dictionary, read.
struct PdfSignature {
  std::string field;                      // the field's full name, decoded
  std::array<std::uint64_t, 4> ranges{};  // /ByteRange
  std::uint64_t contents_at = 0;          // offset of the '<' of /Contents
  std::uint64_t contents_end = 0;         // one past its '>'
  std::vector<unsigned char> der;         // /Contents decoded, zero padding and all
  std::string sub_filter;                 // "/ETSI.CAdES.detached", as written
  // A document timestamp (/Type /DocTimeStamp, /SubFilter /ETSI.RFC3161):
  // der is a time-stamp token over the bytes the ranges cover, not a signer's.
  bool document_timestamp = false;
  std::optional<std::int64_t> time;  // /M
  Reason problem;                    // why it cannot be judged; empty when it can
};

struct SignatureFields {
  std::vector<PdfSignature> signatures;
  // Why the document's signatures cannot be judged at all (a structure that
  // cannot be followed, a signature no field holds); empty when they can.
  Reason problem;
};

// The largest signature (DER) a signature dictionary may hold.
inline constexpr std::size_t kMaxSignatureDer = 64 * 1024;

SignatureFields FindSignatureFields(PdfDocument& document);

// The problem of a document whose structure cannot be followed.
Reason StructureProblem(const PdfStructureError& error);

}  // namespace fm
