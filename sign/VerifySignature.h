// Checking the PDF signature of a report. The file may come from anywhere: the
// signatures are found through its structure (SignatureFields), their form and
// coverage are checked here, and only then is the signature itself handed to
// VerifyCms.
#pragma once

#include <string_view>

#include "seal/PdfDocument.h"
#include "sign/SignatureCheck.h"
#include "sign/TrustStore.h"

namespace fm {

// The signature state of a document. Every signature its structure holds must
// cover the whole file but its own value and be a CMS signature of exactly
// those bytes; then its signer is judged against trust. A document with no
// signature dictionary is kNotSigned; one whose signatures cannot be judged is
// kMismatch with the reason. Raises EReadError when the file cannot be read.
SignatureCheck CheckSignature(PdfDocument& document, const TrustStore& trust);

// A signature that does not match, for the reason given.
SignatureCheck SignatureMismatch(std::string problem);

// The same for a file's bytes in memory; a structure that cannot be followed
// is kMismatch.
SignatureCheck CheckSignatureBytes(std::string_view bytes, const TrustStore& trust);

}  // namespace fm
