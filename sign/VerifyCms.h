// The CMS half of checking a signature: the signature's DER, its signed
// digest against the bytes it covers, its value, and whether its signer
// leads to a trusted certificate.
#pragma once

#include <array>
#include <cstddef>
#include <ctime>
#include <optional>
#include <vector>

#include "sign/OpenSsl.h"
#include "sign/SignatureCheck.h"
#include "sign/TrustStore.h"

namespace fm {

// The digests of the signed bytes, in every algorithm a signature may name,
// so the bytes are read once whichever the signature uses.
class SignedDigests {
 public:
  SignedDigests();
  void Update(const unsigned char* data, std::size_t size);
  // Ends the digest of the algorithm nid into out; false for an algorithm
  // signatures may not use.
  bool Final(int nid, std::vector<unsigned char>* out);

 private:
  std::array<EvpMdCtxPtr, 3> contexts_;
};

// Checks the signature contents (DER, possibly padded with zeros) against the
// digests of the bytes they cover. signing_time is the time the signature
// states, if any. The result is kSigned or kMismatch with the reason; for a
// signature that could be read, the signer's subject and fingerprint; for
// kSigned, the trust's judgement.
SignatureCheck CheckCmsSignature(std::vector<unsigned char> der, SignedDigests& digests,
                                 const TrustStore& trust, std::optional<std::time_t> signing_time);

}  // namespace fm
