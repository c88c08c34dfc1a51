// The whole story of a report file: the seal's verdict as it always was, and
// beside it the state of the signature, with the rule that joins them.
#pragma once

#include <optional>
#include <string>

#include "seal/Validate.h"
#include "sign/VerifySignature.h"

namespace fm {

struct ReportCheck {
  ValidationReason seal = ValidationReason::kReadError;
  // The signature's state; empty when the file could not be read or holds no
  // seal (it is invalid either way, and was not looked at further).
  std::optional<SignatureCheck> signature;
  bool valid = false;
  // Why it is invalid: the seal's reason, or the signature's.
  std::string reason;
};

struct ReportCheckOptions {
  TrustSettings trust;
  // An unsigned report, or one whose signer is not trusted, is invalid.
  bool require_signature = false;
};

// Checks a file by path; "-" is not special here. For an unsigned file the
// signature costs one look at the file's end. trust is the run's, made once
// from options.trust for all the files it checks.
ReportCheck CheckReport(const std::string& path, const ReportCheckOptions& options,
                        const TrustStore& trust);

// Checks what an open descriptor (standard input) holds, in one pass.
ReportCheck CheckReportStream(int fd, const ReportCheckOptions& options, const TrustStore& trust);

}  // namespace fm
