// The CMS SignedData a PDF signature holds (detached, SHA-256, CAdES signed
// attributes), with room for the free bits that keep the report's seal.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "crypto/OpenSsl.h"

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

struct CadesSignature {
  std::vector<unsigned char> der;
  std::size_t free_at = 0;  // offset in der of the kFreeBytes free bytes, all zero
};

// Signs the content (the concatenated byte ranges). The signed attributes are
// content-type, message-digest and signing-certificate-v2, without a signing
// time (the signature dictionary's /M carries it); one unsigned attribute of
// our own OID holds the free bytes. Throws SigningError.
CadesSignature MakeCadesSignature(const SigningKey& signer, std::string_view content);

// Signs si's signed attributes anew with key (SHA-256), as they will stand in
// the DER: a SET OF, its elements in DER order. Throws SigningError.
void SignAttributes(CMS_SignerInfo* si, EVP_PKEY* key);

// An upper bound of the DER size MakeCadesSignature gives for this signer.
std::size_t CadesSignatureBound(const SigningKey& signer);

}  // namespace fm
