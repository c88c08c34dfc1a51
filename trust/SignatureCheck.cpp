// The signature's state as one line of text.
#include "trust/SignatureCheck.h"

namespace fm {

// Turns a finished SignatureCheck, or a kind of later change, into a state or English wording,
// with no state kept between calls. StateOf and SignatureStateText branch alike: unsigned and
// mismatched signatures are settled first, and trust counts only for kSigned, so a new status has
// to be handled in both. The two ChangeAfterSignature functions likewise cover the same
// enumerators, one with a full phrase and one with a short label.
SignatureState StateOf(const SignatureCheck& check) {
  switch (check.status) {
    case SignatureStatus::kNotSigned:
      return SignatureState::kNotSigned;
    case SignatureStatus::kMismatch:
      return SignatureState::kBroken;
    case SignatureStatus::kSigned:
      break;
  }
  // Only kSigned gets here, so a mismatch is reported as broken even if trusted is set.
  return check.trusted ? SignatureState::kTrusted : SignatureState::kNotTrusted;
}

// With kPage and the detail "page 3" the result is "a page was changed (page 3)". For kNone the
// text is empty and the detail is dropped.
std::string ChangeAfterSignatureText(ChangeAfterSignature change, const std::string& detail) {
  std::string text;
  switch (change) {
    case ChangeAfterSignature::kNone:
      return {};
    case ChangeAfterSignature::kRewritten:
      text = "an object of the signed document was replaced";
      break;
    case ChangeAfterSignature::kAdded:
      text = "an object that is no part of a long-term update was added";
      break;
    case ChangeAfterSignature::kPage:
      text = "a page was changed";
      break;
    case ChangeAfterSignature::kCatalog:
      text = "the document catalog was changed";
      break;
    case ChangeAfterSignature::kForm:
      text = "the form was changed";
      break;
    case ChangeAfterSignature::kInfo:
      text = "the document information was changed";
      break;
    case ChangeAfterSignature::kTrailer:
      text = "the trailer was changed";
      break;
    case ChangeAfterSignature::kAnnotation:
      text = "a field or annotation other than an invisible document timestamp was added";
      break;
    case ChangeAfterSignature::kXrefStream:
      text = "an update with a cross-reference stream was added";
      break;
    case ChangeAfterSignature::kObjectStream:
      text = "an update with an object stream was added";
      break;
    case ChangeAfterSignature::kFreed:
      text = "an object was freed";
      break;
    case ChangeAfterSignature::kDssDropped:
      text = "a DSS left out what an earlier DSS held";
      break;
    case ChangeAfterSignature::kDss:
      text = "a DSS holds other than certificates and revocation data";
      break;
    case ChangeAfterSignature::kLayout:
      text = "an update holds bytes that none of its objects holds";
      break;
  }
  return detail.empty() ? text : text + " (" + detail + ")";
}

// The switch has no default, so a compiler that warns about unhandled enumerators can point out a
// missing label.
std::string ChangeAfterSignatureName(ChangeAfterSignature change) {
  switch (change) {
    case ChangeAfterSignature::kNone:
      return {};
    case ChangeAfterSignature::kRewritten:
      return "object replaced";
    case ChangeAfterSignature::kAdded:
      return "object added";
    case ChangeAfterSignature::kPage:
      return "page";
    case ChangeAfterSignature::kCatalog:
      return "catalog";
    case ChangeAfterSignature::kForm:
      return "form";
    case ChangeAfterSignature::kInfo:
      return "information";
    case ChangeAfterSignature::kTrailer:
      return "trailer";
    case ChangeAfterSignature::kAnnotation:
      return "annotation";
    case ChangeAfterSignature::kXrefStream:
      return "cross-reference stream";
    case ChangeAfterSignature::kObjectStream:
      return "object stream";
    case ChangeAfterSignature::kFreed:
      return "object freed";
    case ChangeAfterSignature::kDssDropped:
      return "DSS dropped";
    case ChangeAfterSignature::kDss:
      return "DSS";
    case ChangeAfterSignature::kLayout:
      return "bytes";
  }
  // Reached only by a value outside the cases above; without it the function would end without a
  // return value, which is undefined.
  return {};
}

// The problem text is appended for a mismatch and for an untrusted signer, but not for a trusted
// one.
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
  // The time is optional and goes inside the parenthesis closed on the next line: subject A,
  // fingerprint ab and time T give "signed by A (SHA-256 ab, at T), trusted".
  if (!check.time.empty()) text += ", at " + check.time;
  text += "), ";
  // The plus binds tighter than the conditional, so the problem joins only the "not trusted"
  // branch.
  text += check.trusted ? "trusted" : "not trusted: " + check.problem;
  return text;
}

}  // namespace fm
