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
