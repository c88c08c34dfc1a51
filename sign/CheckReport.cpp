// Seal and signature joined: valid when the seal holds and no signature says
// otherwise (and, when one is required, a trusted signature is there).
#include "sign/CheckReport.h"

namespace fm {
namespace {

ReportCheck Join(ValidationReason seal, std::optional<SignatureCheck> signature,
                 const ReportCheckOptions& options) {
  ReportCheck check;
  check.seal = seal;
  check.signature = std::move(signature);
  if (seal != ValidationReason::kValid) {
    check.reason = ValidationReasonText(seal);
    return check;
  }
  const SignatureCheck& sig = *check.signature;
  if (sig.status == SignatureStatus::kMismatch) {
    check.reason = SignatureStateText(sig);
  } else if (options.require_signature && sig.status == SignatureStatus::kNotSigned) {
    check.reason = "not signed";
  } else if (options.require_signature && !sig.trusted) {
    check.reason = "signer not trusted: " + sig.problem;
  } else {
    check.valid = true;
  }
  return check;
}

bool SignatureWorthReading(ValidationReason seal) {
  return seal == ValidationReason::kValid || seal == ValidationReason::kSealMismatch;
}

}  // namespace

ReportCheck CheckReport(const std::string& path, const ReportCheckOptions& options,
                        const TrustStore& trust) {
  const ValidationReason seal = CheckReportFile(path);
  std::optional<SignatureCheck> signature;
  // The path is UTF-8 (a narrow path means the ANSI code page on Windows).
  if (SignatureWorthReading(seal))
    signature = CheckSignatureFile(std::u8string(path.begin(), path.end()), trust);
  return Join(seal, std::move(signature), options);
}

ReportCheck CheckReportStream(int fd, const ReportCheckOptions& options, const TrustStore& trust) {
  SignatureReader reader(trust);
  const ValidationReason seal = CheckReportDescriptor(
      fd, [&reader](const unsigned char* data, std::size_t size) { reader.Feed(data, size); });
  std::optional<SignatureCheck> signature;
  if (SignatureWorthReading(seal)) signature = reader.Finish();
  return Join(seal, std::move(signature), options);
}

}  // namespace fm
