// The signature's state as one line of text.
#include "trust/SignatureCheck.h"

namespace fm {

SignatureState StateOf(const SignatureCheck& check) {
  switch (check.status) {
    case SignatureStatus::kNotSigned:
      return SignatureState::kNotSigned;
    case SignatureStatus::kMismatch:
      return SignatureState::kBroken;
    case SignatureStatus::kSigned:
      break;
  }
  return check.trusted ? SignatureState::kTrusted : SignatureState::kNotTrusted;
}

std::string SignatureStateText(const SignatureCheck& check) {
  switch (check.status) {
    case SignatureStatus::kNotSigned:
      return "not signed";
    case SignatureStatus::kMismatch:
      return "signature does not match: " + check.problem;
    case SignatureStatus::kSigned:
      break;
  }
  std::string text = "signed by " + check.subject + " (SHA-256 " + check.fingerprint;
  if (!check.time.empty()) text += ", at " + check.time;
  text += "), ";
  text += check.trusted ? "trusted" : "not trusted: " + check.problem;
  return text;
}

}  // namespace fm
