// The signature's lines from the text table.
#include "app/SignatureTexts.h"

#include "platform/EscapeControl.h"
#include "resources/TextKeys.h"

namespace fm {

std::string SignatureStateLine(const TsiLang& texts, const SignatureCheck& check) {
  // The reasons are sign/'s words or OpenSSL's: they may not add a line.
  switch (StateOf(check)) {
    case SignatureState::kNotSigned:
      return texts.GetTextOrDefault(kIdsNotSigned);
    case SignatureState::kTrusted:
      return texts.GetTextOrDefault(kIdsSignatureTrusted);
    case SignatureState::kNotTrusted:
      return Substitute(texts.GetTextOrDefault(kIdsSignatureNotTrusted),
                        {EscapeControl(check.problem)});
    case SignatureState::kBroken:
      break;
  }
  return Substitute(texts.GetTextOrDefault(kIdsSignatureBroken), {EscapeControl(check.problem)});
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
