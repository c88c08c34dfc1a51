// The certificates a signature may lead to, and the judgement of a signer
// against them. Trust names one signer: an auditor's certificate vouches for
// itself, and for others only when it is an issuer bound to names.
#pragma once

#include <ctime>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "crypto/OpenSsl.h"
#include "trust/SignatureCheck.h"
#include "trust/TrustAnchors.h"

namespace fm {

// Where trusted certificates come from. The certificates named by the auditor
// (files) are the only ones when any is named; otherwise those in the trust
// folders and the system's stores of trusted people (trust/TrustAnchors.h).
// The system's store of CAs counts only when asked for.
struct TrustSettings {
  std::vector<std::filesystem::path> files;
  std::vector<TrustFolder> folders;
  bool system_store = false;
};

// The folders searched by default: the user's and the machine's
// (platform/DataFolders.h).
inline std::vector<TrustFolder> DefaultTrustFolders() { return TrustFolders(); }

// The certificates of the settings' files, or of the trust folders when no
// file is named, in order. A file that holds no certificate adds nothing; a
// trust folder or file others could have changed adds its refusal to refused.
std::vector<TrustAnchor> LoadTrustAnchors(const TrustSettings& settings,
                                          std::vector<std::string>* refused = nullptr);

// The weakest keys a signature is trusted with: RSA of 2048 bits, or elliptic
// curves of 256 bits (P-256).
inline constexpr int kMinRsaBits = 2048;
inline constexpr int kMinEcBits = 256;

// "RSA 1024 bits" when key is weaker than the above; empty when it is not.
std::string WeakKeyText(const EVP_PKEY* key);

// The trust of one run: the anchors, loaded once on first use and shared by
// every signature the run checks (also from several threads), judged at the
// time the run started.
//
// How an anchor counts:
//  - any anchor trusts a signature made by that very certificate;
//  - an auditor's anchor that is a CA bound to directory names (name
//    constraints with a non-empty permitted directory name) also trusts the
//    certificates it issued, within those names;
//  - a CA of the system's store (when asked for) trusts what it issued.
// A self-signed CA without such constraints (the identities this program made
// before) trusts only its own signatures: trusting two organisations never lets
// one of them issue in the other's name. Whatever the store a chain ends in, a
// certificate that claims an anchor's subject with another key, or a name
// within a bound issuer's names that issuer did not issue, is not trusted; nor
// is one without a subject below a CA bound by name constraints.
class TrustStore {
 public:
  TrustStore(TrustSettings settings, std::time_t now);
  ~TrustStore();
  TrustStore(const TrustStore&) = delete;
  TrustStore& operator=(const TrustStore&) = delete;

  // Whether signer (with the certificates the signature carries) is trusted:
  // fills check.trusted and the anchor, or the problem. signing_time is the
  // time the signature states; one after the run's time is refused. The
  // chain is judged at trusted_time (a timestamp's) when given, else at the
  // run's time.
  void Judge(X509* signer, STACK_OF(X509) * carried, std::optional<std::time_t> signing_time,
             SignatureCheck& check, std::optional<std::time_t> trusted_time = std::nullopt) const;

  // A signature-time-stamp token judged for the signature value it should be
  // over. It counts only when it verifies, its imprint is that value's
  // digest, its TSA's certificate has the critical Time Stamping usage and
  // chains to an anchor (the run's anchors, and the system's store when asked
  // for) valid at the token's time. A token that does not verify or is over
  // other bytes is broken; one from an untrusted TSA or without the usage is
  // not counted.
  struct TimestampVerdict {
    enum class State { kCounts, kNotCounted, kBroken };
    State state = State::kBroken;
    std::time_t time = 0;  // kCounts: the token's time
    SignatureTimestamp shown;
    std::string problem;  // otherwise: why (English)
    Reason why;           // the same, to be worded
  };
  TimestampVerdict JudgeTimestamp(std::span<const unsigned char> token,
                                  std::span<const unsigned char> signature_value) const;
  // A document timestamp's token, judged likewise for the bytes its byte
  // ranges cover, given as their SHA-256 digest: its imprint must be that
  // digest, in SHA-256. Its TSA is trusted exactly as a signature
  // timestamp's is.
  TimestampVerdict JudgeDocumentTimestamp(std::span<const unsigned char> token,
                                          std::span<const unsigned char> covered_sha256) const;

  // A certificate a signature carries, with what is shown of it.
  struct Carried {
    X509Ptr certificate;
    std::string subject;      // CertificateSubject
    std::string fingerprint;  // CertificateFingerprint
  };
  // The certificate the DER bytes hold (exactly those bytes), or null. The
  // reports of one signer carry the same certificates: each is decoded once
  // per run, which is most of what a signature's check would cost otherwise.
  std::shared_ptr<const Carried> Certificate(const unsigned char* der, std::size_t size) const;

 private:
  struct Anchors;
  const Anchors& Loaded() const;
  X509_STORE* Issuers() const;
  X509_STORE* TsaAnchors() const;
  // The judgement of signer's chain, which depends on nothing but the
  // certificates and the run: made once per signer and carried certificates.
  struct ChainVerdict;
  ChainVerdict JudgeChain(X509* signer, STACK_OF(X509) * carried, std::time_t when) const;
  // Either kind of token: bytes is the signature value it should be over, or
  // (covered) the SHA-256 digest of the bytes it should be over.
  TimestampVerdict JudgeToken(std::span<const unsigned char> token,
                              std::span<const unsigned char> bytes, bool covered) const;

  TrustSettings settings_;
  std::time_t now_;
  mutable std::once_flag loaded_;
  mutable std::unique_ptr<Anchors> anchors_;
  mutable std::mutex certificates_mutex_;
  mutable std::map<std::string, std::shared_ptr<const Carried>, std::less<>> certificates_;
  // The TSA chains found trusted, each with the times while it holds.
  mutable std::mutex tsa_chains_mutex_;
  mutable std::map<std::string, std::pair<std::time_t, std::time_t>> tsa_chains_;
  mutable std::mutex verdicts_mutex_;
  mutable std::map<std::string, std::shared_ptr<const ChainVerdict>> verdicts_;
};

}  // namespace fm
