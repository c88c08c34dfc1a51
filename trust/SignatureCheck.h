// What the signature reader found: the state of a report's signature, its
// signer, and whether the signer is trusted.
#pragma once

#include <optional>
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
  kOther,             // problem says it (the signature stack's own words)
  kIssuerNotTrusted,  // the chain ends in no trusted certificate
  kExpired,           // a certificate of the chain had expired when it was judged
  kNotYetValid,       // or was not valid yet
  kOutsideNames,      // the signer's name is outside what its issuer may vouch for
};

// What was changed after a signature, when that is why it does not match:
// each is told in the user's language, naming the object or entry (detail).
// After a signature only long-term updates may follow: a DSS, a document
// timestamp, and the catalog, form and first page rewritten to point at them.
enum class ChangeAfterSignature {
  kNone,          // not the reason
  kRewritten,     // an object of the signed revision replaced (detail: "object N G")
  kAdded,         // an object no long-term update holds (detail: "object N G")
  kPage,          // the first page, or another page (detail: its entry or object)
  kCatalog,       // an entry of the catalog other than /DSS and /AcroForm
  kForm,          // an entry of the form other than its new fields and /SigFlags
  kInfo,          // the document information
  kTrailer,       // an entry of the trailer (detail: its name)
  kAnnotation,    // a field or annotation other than an invisible document timestamp
  kXrefStream,    // an update with a cross-reference stream
  kObjectStream,  // an object stream in an update
  kFreed,         // an object freed (detail: "object N")
  kDssDropped,    // a DSS without what an earlier DSS held
  kDss,           // a DSS that holds other than certificates and revocation data
  kLayout,        // bytes of an update that none of its objects holds
};

// The English words for what was changed, detail in parentheses.
std::string ChangeAfterSignatureText(ChangeAfterSignature change, const std::string& detail);
// A short name of it for programs (--json): "page", "catalog", "dss", ...;
// empty for kNone.
std::string ChangeAfterSignatureName(ChangeAfterSignature change);

// The trusted time a signature's signer was judged at: a time-stamp token
// that verifies, over this signature's value, from a trusted TSA.
struct SignatureTimestamp {
  std::string time;        // "YYYY-MM-DD HH:MM:SS UTC"
  std::string shown_time;  // "YYYY-MM-DD HH:MM UTC"
  std::string tsa;         // the TSA certificate's subject
  // "signature": a signature timestamp (of the signature value); "document":
  // a document timestamp (of the bytes it covers, the signature among them)
  std::string kind = "signature";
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
  std::string problem;        // why it does not match, or why it is not trusted
  // kMismatch because of what was changed after the signature (problem says
  // it in English words too).
  ChangeAfterSignature changed = ChangeAfterSignature::kNone;
  std::string changed_detail;
  TrustProblem trust_problem = TrustProblem::kOther;  // not trusted: which reason
  std::string issuer_fingerprint;  // kIssuerNotTrusted: SHA-256 of the certificate to trust
  std::string detail;              // not trusted: OpenSSL's own words, when it gave any
  std::string not_used;            // "; not used: …" for each refused trust source, or empty
  // The trusted time the certificate was judged at; none: judged at the time
  // of validation.
  std::optional<SignatureTimestamp> timestamp;
  std::string timestamp_problem;  // a timestamp that does not count: why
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
