// The signature's state as one line of text.
#include "trust/SignatureCheck.h"

#include "resources/TextKeys.h"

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

Reason ChangeAfterSignatureReason(ChangeAfterSignature change, const std::string& detail) {
  const char* key = nullptr;
  switch (change) {
    case ChangeAfterSignature::kNone:
      return {};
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
  // The object or entry named stands as it is in every language.
  const Reason what =
      detail.empty() ? Reason::Of(key)
                     : Reason::Of("join", {Reason::Of(key), Reason::Value(" (" + detail + ")")});
  return Reason::Of(kIdsChangedAfterSigning, {what});
}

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
  return {};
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

namespace {

std::string In(const std::string& english, const Reason& why, int language) {
  return !why.empty() && why.English() == english ? why.In(language) : english;
}

bool Worded(const std::string& english, const Reason& why) {
  return english.empty() || (why.Worded() && why.English() == english);
}

}  // namespace

void SetProblem(SignatureCheck& check, Reason why) {
  check.problem = why.English();
  check.problem_reason = std::move(why);
}

void SetTimestampProblem(SignatureCheck& check, Reason why) {
  check.timestamp_problem = why.English();
  check.timestamp_problem_reason = std::move(why);
}

std::string ProblemIn(const SignatureCheck& check, int language) {
  return In(check.problem, check.problem_reason, language);
}

std::string NotUsedIn(const SignatureCheck& check, int language) {
  return In(check.not_used, check.not_used_reason, language);
}

std::string TimestampProblemIn(const SignatureCheck& check, int language) {
  return In(check.timestamp_problem, check.timestamp_problem_reason, language);
}

bool ProblemsWorded(const SignatureCheck& check) {
  return Worded(check.problem, check.problem_reason) &&
         Worded(check.not_used, check.not_used_reason) &&
         Worded(check.timestamp_problem, check.timestamp_problem_reason);
}

}  // namespace fm
