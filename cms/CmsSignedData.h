// A signature's CMS SignedData taken apart by hand, as places in its DER: the
// certificates it carries and the one signer's identifier, digest algorithm,
// signed attributes, signature algorithm and value. Only DER with definite
// lengths and bounded nesting is read, and only the shape a PDF signature has:
// detached (no content inside), exactly one signer, signed attributes with one
// content type (data) and one message digest, the signer's digest algorithm
// alone in the digest algorithms. Nothing is passed over unread: what OpenSSL
// would decode is decoded too (revocation lists, unsigned attributes), so that
// nothing is taken that OpenSSL's CMS would refuse.
#pragma once

#include <cstddef>
#include <span>
#include <vector>

namespace fm {

// One DER element: where it starts, its tag's first byte, and the sizes of its
// header and its contents.
struct DerElement {
  std::size_t at = 0;
  unsigned char tag = 0;
  std::size_t header = 0;
  std::size_t length = 0;
  std::size_t End() const { return at + header + length; }
};

struct CmsSignedData {
  std::vector<unsigned char> der;  // the signature's DER, its zero padding cut off
  std::vector<DerElement> certificates;
  // The signer: by issuer's name and serial number, or by key identifier.
  bool by_key_id = false;
  DerElement issuer;             // Name
  DerElement serial;             // INTEGER
  DerElement key_id;             // [0] SubjectKeyIdentifier
  int digest = 0;                // OpenSSL's NID of the signer's digest algorithm
  int algorithm = 0;             // and of its signature algorithm
  DerElement signed_attributes;  // [0] IMPLICIT SET OF Attribute, as it stands
  DerElement message_digest;     // the messageDigest attribute's OCTET STRING
  // The signing certificate attributes' hashes of the signer's certificate
  // (v1 and v2, each at most once), with the NID of each one's digest.
  struct CertificateHash {
    int digest = 0;
    DerElement hash;
  };
  std::vector<CertificateHash> certificate_hashes;
  DerElement signature;  // the signature value's OCTET STRING
  // The values of the signature-time-stamp unsigned attributes: each a
  // TimeStampToken (ContentInfo) as it stands, unchecked.
  std::vector<DerElement> timestamp_tokens;

  // An element's whole encoding, and its contents alone.
  std::span<const unsigned char> Whole(const DerElement& e) const {
    return {der.data() + e.at, e.header + e.length};
  }
  std::span<const unsigned char> Contents(const DerElement& e) const {
    return {der.data() + e.at + e.header, e.length};
  }
};

// Reads der (a signature's contents, possibly followed by zero bytes) into
// *out; nullptr, or the key of the problem in the reason table
// (resources/ReasonTexts.h, worded with Reason::Of).
const char* ReadCmsSignedData(std::vector<unsigned char> der, CmsSignedData* out);

}  // namespace fm
