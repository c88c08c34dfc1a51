// Seal and signature joined: valid when the seal holds and no signature says
// otherwise (and, when one is required, a trusted signature is there). The
// file is opened once; the seal, the signature and the details shown all come
// from that one open file.
#include "check/CheckReport.h"

#include <algorithm>
#include <vector>

#include "signature/SignatureFields.h"

namespace fm {
namespace {

// "%PDF-" within the first 1024 bytes, where PDF readers accept the header.
// One that cannot be read counts as a PDF: the doubt goes to "broken".
bool IsPdf(TFileStream& file) {
  char head[1024];
  try {
    const std::size_t got = file.ReadAt(0, head, sizeof head);
    return std::string_view(head, got).find("%PDF-") != std::string_view::npos;
  } catch (const EStreamError&) {
    return true;
  }
}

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

// The file's bytes from its start to the size it had when opened, handed to
// judge; false when that cannot be read (the file shrank).
bool FeedWholeFile(TFileStream& file, SignatureJudge& judge) {
  std::vector<unsigned char> chunk(64 * 1024);
  try {
    for (std::uint64_t at = 0; at < file.Size();) {
      const std::size_t want =
          static_cast<std::size_t>(std::min<std::uint64_t>(file.Size() - at, chunk.size()));
      const std::size_t got = file.ReadAt(at, chunk.data(), want);
      if (got == 0) return false;
      judge.Feed(at, chunk.data(), got);
      at += got;
    }
  } catch (const EReadError&) {
    return false;
  }
  return true;
}

}  // namespace

ReportCheck CheckOpenedReport(TFileStream& file, const ReportCheckOptions& options,
                              const TrustStore& trust) {
  // The seal first: one pass through the file, the least any verdict costs. A
  // file without the seal of its bytes is invalid whatever it holds, and its
  // structure, which may be built to keep a reader busy, is not looked at.
  const ValidationReason seal = CheckOpenReport(file);
  if (seal != ValidationReason::kValid) return Join(seal, std::nullopt, options);
  FilePdfSource source(file);
  std::optional<PdfDocument> document;
  std::optional<SignatureJudge> judge;
  std::optional<SignatureCheck> unreadable;
  try {
    document.emplace(source);
    judge.emplace(*document, trust);
  } catch (const PdfStructureError& e) {
    // A file that is no PDF at all (no header where readers look for one)
    // holds no signature; a PDF whose structure cannot be followed might hide
    // one, and so cannot count as unsigned.
    unreadable = IsPdf(file) ? SignatureMismatch(StructureProblem(e)) : SignatureCheck{};
  } catch (const EStreamError&) {
    unreadable = SignatureMismatch(Reason::Of("file.unreadable"));
  }
  if (unreadable) {
    ReportCheck check = Join(seal, *unreadable, options);
    if (document) check.info = ReadReportInfo(*document);
    if (!check.valid) check.info.data.reset();
    return check;
  }
  // A signature is checked against the bytes it covers, read in a second
  // pass; an unsigned report needs none.
  if (judge->WantsBytes() && !FeedWholeFile(file, *judge))
    return Join(ValidationReason::kReadError, std::nullopt, options);
  ReportCheck check = Join(seal, judge->Verdict(), options);
  check.info = ReadReportInfo(*document);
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
  // memory, at most kMaxStreamedReport bytes), and from there checked exactly
  // as a file named by its path.
  std::unique_ptr<TFileStream> spool;
  try {
    spool = TFileStream::Spool(fd, "standard input", kMaxStreamedReport);
  } catch (const EFTooLarge&) {
    return Join(ValidationReason::kTooLarge, std::nullopt, options);
  } catch (const EFCreateError&) {
    return Join(ValidationReason::kSpoolFailed, std::nullopt, options);
  } catch (const EWriteError&) {
    return Join(ValidationReason::kSpoolFailed, std::nullopt, options);
  } catch (const EStreamError&) {
    return Join(ValidationReason::kReadError, std::nullopt, options);
  }
  return CheckOpenedReport(*spool, options, trust);
}

}  // namespace fm
