// What the signature reader found: the state of a report's signature, its
// signer, and whether the signer is trusted.
#pragma once

#include <string>

namespace fm {

enum class SignatureStatus {
  kNotSigned,  // no signature dictionary in the document
  kSigned,     // a signature over the whole file that matches it
  kMismatch,   // a signature that does not match the file, or cannot be read
};

// Why a matching signature is not trusted, where it is one of the usual
// reasons: each is told in the user's language with what to do next.
enum class TrustProblem {
  kOther,             // problem says it (sign/'s own words)
  kIssuerNotTrusted,  // the chain ends in no trusted certificate
  kExpired,           // a certificate of the chain had expired at the signing time
  kNotYetValid,       // or was not valid yet
  kOutsideNames,      // the signer's name is outside what its issuer may vouch for
};

struct SignatureCheck {
  SignatureStatus status = SignatureStatus::kNotSigned;
  std::string subject;        // the signer's subject, when the signature could be read
  std::string fingerprint;    // SHA-256 of the signer's certificate, "AB:CD:…"
  std::string time;           // the signing time /M as "YYYY-MM-DD HH:MM:SS UTC", or empty
  bool trusted = false;       // kSigned and the certificate leads to a trusted one
  std::string anchor;         // trusted: the subject of the certificate that made it so
  std::string anchor_source;  // trusted: where that certificate was found
  std::string problem;        // why it does not match, or why it is not trusted
  TrustProblem trust_problem = TrustProblem::kOther;  // not trusted: which reason
  std::string issuer_fingerprint;  // kIssuerNotTrusted: SHA-256 of the certificate to trust
  std::string detail;              // not trusted: OpenSSL's own words, when it gave any
  std::string not_used;            // "; not used: …" for each refused trust source, or empty
};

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
