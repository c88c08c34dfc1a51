// The CMS SignedData a PDF signature holds (detached, SHA-256, CAdES signed
// attributes), with room for the free bits that keep the report's seal.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "crypto/OpenSsl.h"
#include "platform/Reason.h"

namespace fm {

// A key and its certificate, with the certificates that lead to a trusted one.
struct SigningKey {
  EvpPkeyPtr key;
  X509Ptr certificate;
  std::vector<X509Ptr> chain;
};

// Bytes of the unsigned attribute's OCTET STRING: two free bits each (one per
// nibble, 0 or 1), so each of its hexadecimal digits in /Contents is '0' or '1'.
inline constexpr std::size_t kFreeBytes = 32;

// Asks a time-stamping authority for a token over the SHA-256 of a signature
// value: the token's DER (a CMS SignedData whose signature was checked), or
// nothing with the problem, to be worded for people.
using SignatureTimestamper = std::function<std::optional<std::vector<unsigned char>>(
    std::span<const unsigned char> sha256, Reason& problem)>;

// Room kept in a signature for its time-stamp token: a token with a chain of
// a few certificates of RSA 4096 bits.
inline constexpr std::size_t kTimestampRoom = 16384;

struct CadesSignature {
  std::vector<unsigned char> der;
  std::size_t free_at = 0;   // offset in der of the kFreeBytes free bytes, all zero
  bool timestamped = false;  // the signature carries a time-stamp token
  Reason timestamp_problem;  // asked for one and got none: why
};

// Signs the content (the concatenated byte ranges). The signed attributes are
// content-type, message-digest and signing-certificate-v2, without a signing
// time (the signature dictionary's /M carries it); one unsigned attribute of
// our own OID holds the free bytes. With a timestamper, the token it gives for
// the signature value (at most kTimestampRoom bytes) becomes the
// signature-time-stamp unsigned attribute (PAdES B-T); without a token the
// signature is made all the same and timestamp_problem says why. Throws
// SigningError.
CadesSignature MakeCadesSignature(const SigningKey& signer, std::string_view content,
                                  const SignatureTimestamper* timestamper = nullptr);

// Signs si's signed attributes anew with key (SHA-256), as they will stand in
// the DER: a SET OF, its elements in DER order. Throws SigningError.
void SignAttributes(CMS_SignerInfo* si, EVP_PKEY* key);

// Adds our unsigned attribute of kFreeBytes zero bytes to si (one signer of
// cms) and encodes cms: its DER, with *free_at the offset of those bytes in
// it. Unsigned attributes are outside every signature, so the bytes may be
// changed afterwards. Throws SigningError.
std::vector<unsigned char> EncodeWithFreeBits(CMS_ContentInfo* cms, CMS_SignerInfo* si,
                                              std::size_t* free_at);

// An upper bound of the DER size MakeCadesSignature gives for this signer.
std::size_t CadesSignatureBound(const SigningKey& signer);

}  // namespace fm
