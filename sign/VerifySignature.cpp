// The signature check: the signatures SignatureFields finds, each one's byte
// ranges checked against the file; the signature itself is VerifyCms's.
#include "sign/VerifySignature.h"

#include "platform/LocaleClock.h"
#include "sign/SignatureFields.h"
#include "sign/VerifyCms.h"

namespace fm {
namespace {

// One signature judged: what it is, what it covers, then the CMS.
SignatureCheck Judge(PdfDocument& document, const PdfSignature& sig, const TrustStore& trust) {
  SignatureCheck check = SignatureMismatch(sig.problem);
  if (sig.time) check.time = UtcText(*sig.time);
  if (!sig.problem.empty()) return check;
  // The ranges must be the whole file but the signature's own contents.
  const std::uint64_t size = document.Source().Size();
  const auto& r = sig.ranges;
  if (r[0] != 0 || r[1] != sig.contents_at || r[2] != sig.contents_end || r[2] > size ||
      r[3] != size - r[2]) {
    check.problem = "the signature does not cover the whole document";
    return check;
  }
  // The CMS first: it names the one digest the covered bytes need.
  CmsCheck cms(sig.der, trust);
  for (int k = 0; k < 2 && cms.Readable(); ++k) {
    document.ReadPieces(r[2 * k], r[2 * k + 1],
                        [&cms](const unsigned char* data, std::size_t n) { cms.Update(data, n); });
  }
  std::optional<std::time_t> signing_time;
  if (sig.time) signing_time = static_cast<std::time_t>(*sig.time);
  SignatureCheck verified = cms.Verdict(signing_time);
  verified.time = check.time;
  return verified;
}

}  // namespace

SignatureCheck SignatureMismatch(std::string problem) {
  SignatureCheck check;
  check.status = SignatureStatus::kMismatch;
  check.problem = std::move(problem);
  return check;
}

SignatureCheck CheckSignature(PdfDocument& document, const TrustStore& trust) {
  const SignatureFields fields = FindSignatureFields(document);
  if (!fields.problem.empty()) return SignatureMismatch(fields.problem);
  SignatureCheck check;
  for (const PdfSignature& sig : fields.signatures) {
    check = Judge(document, sig, trust);
    if (check.status != SignatureStatus::kSigned) break;
  }
  return check;
}

SignatureCheck CheckSignatureBytes(std::string_view bytes, const TrustStore& trust) {
  MemoryPdfSource source(bytes);
  try {
    PdfDocument document(source);
    return CheckSignature(document, trust);
  } catch (const PdfStructureError& e) {
    return SignatureMismatch(StructureProblem(e));
  }
}

}  // namespace fm
