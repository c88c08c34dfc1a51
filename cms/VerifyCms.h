// The CMS half of checking a signature: the signature's DER, its signed
// digest against the bytes it covers, its value, and whether its signer
// leads to a trusted certificate.
#pragma once

#include <cstddef>
#include <ctime>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "crypto/OpenSsl.h"
#include "trust/SignatureCheck.h"
#include "trust/TrustStore.h"

namespace fm {

// One signature's CMS, read before the bytes it covers, so that those are
// hashed once, in the one algorithm the signature names.
class CmsCheck {
 public:
  // Reads the signature contents (DER, possibly padded with zeros). The
  // certificates it carries are decoded through trust, once per run.
  CmsCheck(std::vector<unsigned char> der, const TrustStore& trust);
  ~CmsCheck();
  CmsCheck(const CmsCheck&) = delete;
  CmsCheck& operator=(const CmsCheck&) = delete;

  // False when the signature cannot be judged further: Verdict says why, and
  // the covered bytes need not be read.
  bool Readable() const { return digest_ != nullptr; }

  // The bytes the signature covers, in order.
  void Update(const unsigned char* data, std::size_t size);

  // The digest of the covered bytes so far, when it is SHA-256: a document
  // timestamp over the same first bytes takes it from here instead of
  // hashing them again. Null otherwise, or once the verdict was given.
  const EVP_MD_CTX* Sha256SoFar() const;

  // kSigned or kMismatch with the reason; for a signature that could be read,
  // the signer's subject and fingerprint; for kSigned, the trust's judgement.
  // signing_time is the time the signature states, if any; document_stamps
  // are the verdicts of the document timestamps that cover this signature
  // (none of them broken).
  SignatureCheck Verdict(std::optional<std::time_t> signing_time,
                         std::span<const TrustStore::TimestampVerdict> document_stamps = {});

 private:
  struct Parsed;
  // Reads the CMS and sets up the digest; the problem when it cannot.
  std::string Read(std::vector<unsigned char> der);

  const TrustStore& trust_;
  SignatureCheck check_;
  std::unique_ptr<Parsed> parsed_;
  EvpMdCtxPtr digest_;
};

}  // namespace fm
