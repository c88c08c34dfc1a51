// Seal and signature joined: valid when the seal holds and no signature says
// otherwise (and, when one is required, a trusted signature is there). The
// file is opened once and read through once; the seal, the signature and the
// details shown all come from that one open file.
#include "check/CheckReport.h"

#include "signature/SignatureFields.h"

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

}  // namespace

ReportCheck CheckOpenedReport(TFileStream& file, const ReportCheckOptions& options,
                              const TrustStore& trust) {
  // The signatures are found first, so that the seal's one pass through the
  // file feeds them the bytes they cover.
  FilePdfSource source(file);
  std::optional<PdfDocument> document;
  std::optional<SignatureJudge> judge;
  std::optional<SignatureCheck> unreadable;
  try {
    document.emplace(source);
    judge.emplace(*document, trust);
  } catch (const PdfStructureError& e) {
    unreadable = SignatureMismatch(StructureProblem(e));
  } catch (const EStreamError&) {
    unreadable = SignatureMismatch("the file cannot be read");
  }
  FilePieces feed;
  if (judge) {
    feed = [&judge](std::uint64_t at, const unsigned char* data, std::size_t size) {
      judge->Feed(at, data, size);
    };
  }
  const ValidationReason seal = CheckOpenReport(file, feed);
  // A file without a seal is invalid whatever it holds: its signature is not
  // looked at.
  if (seal != ValidationReason::kValid && seal != ValidationReason::kSealMismatch)
    return Join(seal, std::nullopt, options);
  ReportCheck check = Join(seal, unreadable ? *unreadable : judge->Verdict(), options);
  if (seal == ValidationReason::kValid && document) check.info = ReadReportInfo(*document);
  // The data is the report's only while seal and signature hold: a broken
  // signature's file may carry anyone's.
  if (!check.valid) check.info.data.reset();
  return check;
}

ReportCheck CheckReport(const std::string& path, const ReportCheckOptions& options,
                        const TrustStore& trust) {
  ValidationReason reason = ValidationReason::kReadError;
  const auto file = OpenReportFile(path, &reason);
  if (!file) return Join(reason, std::nullopt, options);
  return CheckOpenedReport(*file, options, trust);
}

ReportCheck CheckReportStream(int fd, const ReportCheckOptions& options, const TrustStore& trust) {
  // The signature is found at places the structure names, anywhere in the
  // file: standard input is copied into an anonymous file first (constant
  // memory), and from there checked exactly as a file named by its path.
  std::unique_ptr<TFileStream> spool;
  try {
    spool = TFileStream::Spool(fd, "standard input");
  } catch (const EStreamError&) {
    return Join(ValidationReason::kReadError, std::nullopt, options);
  }
  return CheckOpenedReport(*spool, options, trust);
}

}  // namespace fm
