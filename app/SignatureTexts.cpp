// The signature's lines from the text table.
#include "app/SignatureTexts.h"

#include "platform/EscapeControl.h"
#include "resources/TextKeys.h"

namespace fm {

std::string NotTrustedReason(const TsiLang& texts, const SignatureCheck& check) {
  std::string reason;
  switch (check.trust_problem) {
    case TrustProblem::kIssuerNotTrusted:
      reason = Substitute(texts.GetTextOrDefault(kIdsIssuerNotTrusted), {check.issuer_fingerprint});
      break;
    case TrustProblem::kExpired:
      reason = texts.GetTextOrDefault(kIdsSignerExpired);
      break;
    case TrustProblem::kNotYetValid:
      reason = texts.GetTextOrDefault(kIdsSignerNotYetValid);
      break;
    case TrustProblem::kOutsideNames:
      reason = texts.GetTextOrDefault(kIdsSignerOutsideNames);
      break;
    case TrustProblem::kOther:
      return check.problem;
  }
  // What could have made it trusted but was refused, with its fix.
  return reason + check.not_used;
}

namespace {

// Why a signature is broken, in the language of texts where it is what was
// changed after it, else in the signature stack's words.
std::string BrokenReason(const TsiLang& texts, const SignatureCheck& check) {
  const char* key = nullptr;
  switch (check.changed) {
    case ChangeAfterSignature::kNone:
      return check.problem;
    case ChangeAfterSignature::kRewritten:
      key = kIdsChangeRewritten;
      break;
    case ChangeAfterSignature::kAdded:
      key = kIdsChangeAdded;
      break;
    case ChangeAfterSignature::kPage:
      key = kIdsChangePage;
      break;
    case ChangeAfterSignature::kCatalog:
      key = kIdsChangeCatalog;
      break;
    case ChangeAfterSignature::kForm:
      key = kIdsChangeForm;
      break;
    case ChangeAfterSignature::kInfo:
      key = kIdsChangeInfo;
      break;
    case ChangeAfterSignature::kTrailer:
      key = kIdsChangeTrailer;
      break;
    case ChangeAfterSignature::kAnnotation:
      key = kIdsChangeAnnotation;
      break;
    case ChangeAfterSignature::kXrefStream:
      key = kIdsChangeXrefStream;
      break;
    case ChangeAfterSignature::kObjectStream:
      key = kIdsChangeObjectStream;
      break;
    case ChangeAfterSignature::kFreed:
      key = kIdsChangeFreed;
      break;
    case ChangeAfterSignature::kDssDropped:
      key = kIdsChangeDssDropped;
      break;
    case ChangeAfterSignature::kDss:
      key = kIdsChangeDss;
      break;
    case ChangeAfterSignature::kLayout:
      key = kIdsChangeLayout;
      break;
  }
  std::string what = texts.GetTextOrDefault(key);
  if (!check.changed_detail.empty()) what += " (" + check.changed_detail + ")";
  return Substitute(texts.GetTextOrDefault(kIdsChangedAfterSigning), {what});
}

}  // namespace

std::string InvalidReason(const TsiLang& texts, const ReportCheck& check) {
  if (check.valid) return {};
  switch (check.seal) {
    case ValidationReason::kValid:
      break;
    case ValidationReason::kNotFound:
      return texts.GetTextOrDefault(kIdsShortNotFound);
    case ValidationReason::kNotRegularFile:
      return texts.GetTextOrDefault(kIdsShortNotRegularFile);
    case ValidationReason::kPermissionDenied:
      return texts.GetTextOrDefault(kIdsShortPermissionDenied);
    case ValidationReason::kReadError:
      return texts.GetTextOrDefault(kIdsShortReadError);
    case ValidationReason::kNoSeal:
      return texts.GetTextOrDefault(kIdsShortNoSeal);
    case ValidationReason::kSealMismatch:
      return texts.GetTextOrDefault(kIdsShortSealMismatch);
    case ValidationReason::kTooLarge:
      return texts.GetTextOrDefault(kIdsShortTooLarge);
    case ValidationReason::kSpoolFailed:
      return texts.GetTextOrDefault(kIdsShortSpoolFailed);
  }
  if (!check.signature) return check.reason;
  const SignatureCheck& sig = *check.signature;
  switch (StateOf(sig)) {
    case SignatureState::kBroken:
      return Substitute(texts.GetTextOrDefault(kIdsShortSignatureMismatch),
                        {BrokenReason(texts, sig)});
    case SignatureState::kNotSigned:
      return texts.GetTextOrDefault(kIdsNotSigned);
    case SignatureState::kNotTrusted:
      return Substitute(texts.GetTextOrDefault(kIdsShortNotTrusted),
                        {NotTrustedReason(texts, sig)});
    case SignatureState::kTrusted:
      break;
  }
  return check.reason;
}

std::string SignatureStateLine(const TsiLang& texts, const SignatureCheck& check) {
  // The reasons are the signature stack's words or OpenSSL's: they may not add a line.
  switch (StateOf(check)) {
    case SignatureState::kNotSigned:
      return texts.GetTextOrDefault(kIdsNotSigned);
    case SignatureState::kTrusted:
      return texts.GetTextOrDefault(kIdsSignatureTrusted);
    case SignatureState::kNotTrusted:
      return Substitute(texts.GetTextOrDefault(kIdsSignatureNotTrusted),
                        {EscapeControl(NotTrustedReason(texts, check))});
    case SignatureState::kBroken:
      break;
  }
  return Substitute(texts.GetTextOrDefault(kIdsSignatureBroken),
                    {EscapeControl(BrokenReason(texts, check))});
}

std::vector<std::string> SignerLines(const TsiLang& texts, const SignatureCheck& check) {
  std::vector<std::string> lines;
  if (check.subject.empty() && check.fingerprint.empty()) return lines;
  lines.push_back(Substitute(texts.GetTextOrDefault(kIdsSigner),
                             {QuoteOutsideText(check.subject, kMaxSubjectShown)}));
  lines.push_back(check.time.empty() ? Substitute(texts.GetTextOrDefault(kIdsSignerCertificate),
                                                  {check.fingerprint})
                                     : Substitute(texts.GetTextOrDefault(kIdsSignerCertificateAt),
                                                  {check.fingerprint, check.time}));
  if (check.timestamp)
    lines.push_back(Substitute(
        texts.GetTextOrDefault(kIdsTimestampedAt),
        {check.timestamp->shown_time, QuoteOutsideText(check.timestamp->tsa, kMaxSubjectShown)}));
  if (!check.timestamp_problem.empty())
    lines.push_back(Substitute(texts.GetTextOrDefault(kIdsTimestampNotCounted),
                               {EscapeControl(check.timestamp_problem)}));
  if (check.trusted)
    lines.push_back(Substitute(
        texts.GetTextOrDefault(kIdsTrustedThrough),
        {QuoteOutsideText(check.anchor, kMaxSubjectShown), EscapeControl(check.anchor_source)}));
  return lines;
}

}  // namespace fm
