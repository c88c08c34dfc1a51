// What the signature reader found: the state of a report's signature, its
// signer, and whether the signer is trusted.
#pragma once

#include <optional>
#include <string>

#include "platform/Reason.h"

namespace fm {

enum class SignatureStatus {
  kNotSigned,  // no signature dictionary in the document
  kSigned,     // a signature over the whole file that matches it
  kMismatch,   // a signature that does not match the file, or cannot be read
};

// Why a matching signature is not trusted, where it is one of the usual
// reasons: each is told in the user's language with what to do next.
enum class TrustProblem {
  kOther,             // problem says it (the signature stack's own words)
  kIssuerNotTrusted,  // the chain ends in no trusted certificate
  kExpired,           // a certificate of the chain had expired when it was judged
  kNotYetValid,       // or was not valid yet
  kOutsideNames,      // the signer's name is outside what its issuer may vouch for
};

// The trusted time a signature's signer was judged at: a time-stamp token
// that verifies, over this signature's value, from a trusted TSA.
struct SignatureTimestamp {
  std::string time;                // "YYYY-MM-DD HH:MM:SS UTC"
  std::string shown_time;          // "YYYY-MM-DD HH:MM UTC"
  std::string tsa;                 // the TSA certificate's subject
  std::string kind = "signature";  // a signature timestamp (of the signature value)
};

struct SignatureCheck {
  SignatureStatus status = SignatureStatus::kNotSigned;
  std::string subject;      // the signer's subject, when the signature could be read
  std::string fingerprint;  // SHA-256 of the signer's certificate, "AB:CD:…"
  std::string time;         // the signing time /M as "YYYY-MM-DD HH:MM:SS UTC", or empty
  // The signing time stated lies before the certificate's start: the signer's
  // word alone, never shown as when it was signed (time is left empty).
  bool stated_time_unproven = false;
  bool trusted = false;       // kSigned and the certificate leads to a trusted one
  std::string anchor;         // trusted: the subject of the certificate that made it so
  std::string anchor_source;  // trusted: where that certificate was found
  // Why it does not match, or why it is not trusted, in English words (what
  // --json gives); problem_reason is the same to be worded in the reader's
  // language (SetProblem keeps the two together).
  std::string problem;
  Reason problem_reason;
  TrustProblem trust_problem = TrustProblem::kOther;  // not trusted: which reason
  std::string issuer_fingerprint;  // kIssuerNotTrusted: SHA-256 of the certificate to trust
  std::string detail;              // not trusted: OpenSSL's own words, when it gave any
  std::string not_used;            // "; not used: …" for each refused trust source, or empty
  Reason not_used_reason;          // the same, to be worded
  // The trusted time the certificate was judged at; none: judged at the time
  // of validation.
  std::optional<SignatureTimestamp> timestamp;
  std::string timestamp_problem;    // a timestamp that does not count: why (English)
  Reason timestamp_problem_reason;  // the same, to be worded
};

// Sets problem (its English words) and problem_reason at once; the same for
// the timestamp's.
void SetProblem(SignatureCheck& check, Reason why);
void SetTimestampProblem(SignatureCheck& check, Reason why);

// The problems in language (resources/Languages.h): the reason's words where
// the reason is the problem's, else the problem as it stands (English words
// set without a reason).
std::string ProblemIn(const SignatureCheck& check, int language);
std::string NotUsedIn(const SignatureCheck& check, int language);
std::string TimestampProblemIn(const SignatureCheck& check, int language);

// Whether each problem the check states has its words in both languages.
bool ProblemsWorded(const SignatureCheck& check);

// TrustProblem::kIssuerNotTrusted in English words: what is missing and how
// to add it, with the fingerprint of the certificate to trust.
std::string IssuerNotTrustedText(const std::string& fingerprint);

// How a signature stands, as people are shown it: each looks different.
enum class SignatureState { kNotSigned, kTrusted, kNotTrusted, kBroken };
SignatureState StateOf(const SignatureCheck& check);

// One line for people: "not signed", "signed by SUBJECT (SHA-256 FP, at TIME),
// trusted", "…, not trusted: REASON", "signature does not match: REASON".
std::string SignatureStateText(const SignatureCheck& check);

}  // namespace fm
