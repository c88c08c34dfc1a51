// The signature's lines from the text table.
#include "app/SignatureTexts.h"

#include <algorithm>
#include <cctype>
#include <string_view>

#include "platform/EscapeControl.h"
#include "resources/TextKeys.h"

namespace fm {

// Turns the result of a check into sentences in the active language of texts. NotTrustedReason
// words the lack of trust for both InvalidReason, which gives the short reason for a whole report,
// and SignatureStateLine, which gives one line on the signature alone. SignerLines adds who
// signed, when and through which anchor. The two line makers escape or quote text that comes from
// the check, while InvalidReason passes it on as it is. TimestampCommandFor stands apart and
// builds a command for the user to type.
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
      // Returns at once, so the NotUsedIn text below is not added to this problem.
      return ProblemIn(check, texts.ActiveLanguage());
  }
  // What could have made it trusted but was refused, with its fix.
  return reason + NotUsedIn(check, texts.ActiveLanguage());
}

std::string InvalidReason(const TsiLang& texts, const ReportCheck& check) {
  if (check.valid) return {};
  // A seal problem is told before anything about the signature. Only kValid goes on: the seal
  // matched, yet the report is invalid, so the cause must lie further on.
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
  // Without a signature check there is nothing more exact to say than the reason the check itself
  // recorded.
  if (!check.signature) return check.reason;
  const SignatureCheck& sig = *check.signature;
  switch (StateOf(sig)) {
    case SignatureState::kBroken:
      return Substitute(texts.GetTextOrDefault(kIdsShortSignatureMismatch),
                        {ProblemIn(sig, texts.ActiveLanguage())});
    case SignatureState::kNotSigned:
      return texts.GetTextOrDefault(kIdsNotSigned);
    case SignatureState::kNotTrusted:
      return Substitute(texts.GetTextOrDefault(kIdsShortNotTrusted),
                        {NotTrustedReason(texts, sig)});
    // A trusted signature does not explain an invalid report, so the recorded reason is returned
    // here too.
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
    // Leaves the switch for the return below, which words the broken signature.
    case SignatureState::kBroken:
      break;
  }
  return Substitute(texts.GetTextOrDefault(kIdsSignatureBroken),
                    {EscapeControl(ProblemIn(check, texts.ActiveLanguage()))});
}

std::vector<std::string> SignerLines(const TsiLang& texts, const SignatureCheck& check) {
  std::vector<std::string> lines;
  // Both must be empty for there to be no signer to show; either one alone still gives the signer
  // and certificate lines.
  if (check.subject.empty() && check.fingerprint.empty()) return lines;
  lines.push_back(Substitute(texts.GetTextOrDefault(kIdsSigner),
                             {QuoteOutsideText(check.subject, kMaxSubjectShown)}));
  // The signing time is optional, and without it a text that has no place for a time is used.
  lines.push_back(check.time.empty() ? Substitute(texts.GetTextOrDefault(kIdsSignerCertificate),
                                                  {check.fingerprint})
                                     : Substitute(texts.GetTextOrDefault(kIdsSignerCertificateAt),
                                                  {check.fingerprint, check.time}));
  if (check.timestamp)
    lines.push_back(Substitute(
        texts.GetTextOrDefault(kIdsTimestampedAt),
        {check.timestamp->shown_time, QuoteOutsideText(check.timestamp->tsa, kMaxSubjectShown)}));
  // Tested apart from the timestamp above, so a check that carries both gets both lines.
  if (!check.timestamp_problem.empty())
    lines.push_back(Substitute(texts.GetTextOrDefault(kIdsTimestampNotCounted),
                               {EscapeControl(TimestampProblemIn(check, texts.ActiveLanguage()))}));
  // The anchor is named only for a trusted signature.
  if (check.trusted)
    lines.push_back(Substitute(
        texts.GetTextOrDefault(kIdsTrustedThrough),
        {QuoteOutsideText(check.anchor, kMaxSubjectShown), EscapeControl(check.anchor_source)}));
  return lines;
}

std::string TimestampCommandFor(const std::string& path) {
  std::string command = "frostmark-cli timestamp ";
  // With no path to name, the command ends in the placeholder FILE.
  if (path.empty()) return command + "FILE";
#ifdef _WIN32
  constexpr std::string_view kPlain = "-_./:\\+,=@";
#else
  // Unlike the Windows list, this one has no backslash, which a POSIX shell takes as an escape. A
  // space is in neither list, so "my report.pdf" is quoted.
  constexpr std::string_view kPlain = "-_./:+,=@";
#endif
  const bool plain = std::all_of(path.begin(), path.end(), [kPlain](char c) {
    // The cast is needed because isalnum is undefined for negative values, which bytes from 0x80
    // up become where char is signed.
    return std::isalnum(static_cast<unsigned char>(c)) != 0 ||
           kPlain.find(c) != std::string_view::npos;
  });
  if (plain) return command + EscapeControl(path);
#ifdef _WIN32
  return command + "\"" + EscapeControl(path) + "\"";
#else
  // Inside single quotes a POSIX shell takes everything literally except the single quote itself.
  // So it's.pdf becomes 'it'"'"'s.pdf': the string is closed, a quote in double quotes follows,
  // and the string is opened again.
  std::string quoted = "'";
  // A quote as '"'"': no backslash, which the escaping below would double.
  for (const char c : path) quoted += c == '\'' ? std::string("'\"'\"'") : std::string(1, c);
  return command + EscapeControl(quoted + "'");
#endif
}

}  // namespace fm
