// The whole story of a report file: the seal's verdict as it always was, and
// beside it the state of the signature, with the rule that joins them.
#pragma once

#include <optional>
#include <string>

#include "check/ReportInfo.h"
#include "seal/Validate.h"
#include "signature/VerifySignature.h"

namespace fm {

struct ReportCheck {
  ValidationReason seal = ValidationReason::kReadError;
  // The signature's state; empty when the file could not be read or holds no
  // seal of its bytes (it is invalid either way, and its structure was not
  // looked at).
  std::optional<SignatureCheck> signature;
  bool valid = false;
  // Why it is invalid: the seal's reason, or the signature's.
  std::string reason;
  // What the report says of itself, read when the seal holds (shown beside
  // the verdict); empty otherwise. Its data file only when the report is
  // valid.
  ReportInfo info;
};

struct ReportCheckOptions {
  TrustSettings trust;
  // An unsigned report, or one whose signer is not trusted, is invalid.
  bool require_signature = false;
};

// Checks a file by path; "-" is not special here. The file is opened once and
// every verdict and detail comes from that one open file, so a file replaced
// meanwhile cannot make the seal speak of one and the signature of another.
// trust is the run's, made once from options.trust for all the files it checks.
ReportCheck CheckReport(const std::string& path, const ReportCheckOptions& options,
                        const TrustStore& trust);

// Checks the file already open for it (see OpenReportFile), from its bytes alone.
ReportCheck CheckOpenedReport(TFileStream& file, const ReportCheckOptions& options,
                              const TrustStore& trust);

// Checks what an open descriptor (standard input) holds, with the same verdict
// as for the same bytes in a file.
ReportCheck CheckReportStream(int fd, const ReportCheckOptions& options, const TrustStore& trust);

}  // namespace fm
