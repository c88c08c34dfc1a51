// The signature's lines from the text table.
#include "app/SignatureTexts.h"

#include "resources/TextKeys.h"

namespace fm {

std::string SignatureStateLine(const TsiLang& texts, const SignatureCheck& check) {
  switch (check.status) {
    case SignatureStatus::kNotSigned:
      return texts.GetTextOrDefault(kIdsNotSigned);
    case SignatureStatus::kMismatch:
      return Substitute(texts.GetTextOrDefault(kIdsSignatureMismatch), {check.problem});
    case SignatureStatus::kSigned:
      break;
  }
  const std::string trust =
      check.trusted ? texts.GetTextOrDefault(kIdsSignerTrusted)
                    : Substitute(texts.GetTextOrDefault(kIdsSignerNotTrusted), {check.problem});
  if (check.time.empty())
    return Substitute(texts.GetTextOrDefault(kIdsSignedBy),
                      {check.subject, check.fingerprint, trust});
  return Substitute(texts.GetTextOrDefault(kIdsSignedByAt),
                    {check.subject, check.fingerprint, check.time, trust});
}

std::string SignatureRefusalLine(const TsiLang& texts, const SignatureCheck& check) {
  if (check.status == SignatureStatus::kSigned)
    return Substitute(texts.GetTextOrDefault(kIdsSignerNotTrustedRequired), {check.problem});
  return SignatureStateLine(texts, check);
}

}  // namespace fm
