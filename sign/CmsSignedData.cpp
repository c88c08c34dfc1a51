// Reading a signature's CMS by hand. OpenSSL's own CMS decoder costs more than
// the rest of a signature's check but the hash and the signature itself; the
// parts a check needs are few, and each is read here with its bounds checked.
#include "sign/CmsSignedData.h"

#include <openssl/objects.h>

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <optional>

namespace fm {
namespace {

// Nesting of DER the reader follows; CMS with certificates needs about a dozen.
constexpr int kMaxDerDepth = 32;
// Signed attributes read: CAdES signs half a dozen, and each is compared with
// all before it.
constexpr std::size_t kMaxSignedAttributes = 64;
// Time-stamp tokens read from the unsigned attributes: each costs a check of
// its own signature and chain; PAdES signatures carry one, renewed ones a few.
constexpr std::size_t kMaxTimestampTokens = 8;

constexpr unsigned char kSequence = 0x30;
constexpr unsigned char kSet = 0x31;
constexpr unsigned char kInteger = 0x02;
constexpr unsigned char kOctetString = 0x04;
constexpr unsigned char kOid = 0x06;
constexpr unsigned char kContext0 = 0xA0;  // [0], constructed
constexpr unsigned char kContext1 = 0xA1;  // [1], constructed
constexpr unsigned char kKeyId = 0x80;     // [0] IMPLICIT OCTET STRING

constexpr const char* kNotDer = "the signature is not well-formed";
constexpr const char* kNotCms = "the signature is not a CMS signature";

// Reads one DER header at p (n bytes left): tag and content length. The
// indefinite length of BER is refused.
bool DerHeader(const unsigned char* p, std::size_t n, std::size_t* header, std::size_t* length,
               bool* constructed) {
  std::size_t i = 0;
  if (n < 2) return false;
  *constructed = (p[0] & 0x20) != 0;
  if ((p[i++] & 0x1F) == 0x1F) {
    for (int k = 0;; ++k) {
      if (i >= n || k == 4) return false;
      if ((p[i++] & 0x80) == 0) break;
    }
  }
  if (i >= n) return false;
  const unsigned char first = p[i++];
  if (first < 0x80) {
    *length = first;
  } else {
    const std::size_t digits = first & 0x7F;
    if (digits == 0 || digits > 4 || n - i < digits) return false;
    *length = 0;
    for (std::size_t k = 0; k < digits; ++k) *length = *length << 8 | p[i++];
  }
  *header = i;
  return *length <= n - i;
}

// Whether the n bytes at p are a sequence of well-formed DER elements.
bool DerWellFormed(const unsigned char* p, std::size_t n, int depth) {
  if (depth > kMaxDerDepth) return false;
  while (n > 0) {
    std::size_t header = 0;
    std::size_t length = 0;
    bool constructed = false;
    if (!DerHeader(p, n, &header, &length, &constructed)) return false;
    if (constructed && !DerWellFormed(p + header, length, depth + 1)) return false;
    p += header + length;
    n -= header + length;
  }
  return true;
}

// The elements inside one element, taken in order. The DER was found
// well-formed before, so every header reads.
class Inside {
 public:
  Inside(const std::vector<unsigned char>& der, const DerElement& outer)
      : der_(der), at_(outer.at + outer.header), end_(outer.End()) {}

  // The next element when its tag is tag; otherwise nothing is taken.
  std::optional<DerElement> Take(unsigned char tag) {
    if (at_ >= end_ || der_[at_] != tag) return std::nullopt;
    DerElement e{at_, tag};
    bool constructed = false;
    DerHeader(der_.data() + at_, end_ - at_, &e.header, &e.length, &constructed);
    at_ = e.End();
    return e;
  }
  // All that is left, whatever the tags.
  std::vector<DerElement> Rest() {
    std::vector<DerElement> all;
    while (at_ < end_) all.push_back(*Take(der_[at_]));
    return all;
  }
  bool AtEnd() const { return at_ >= end_; }

 private:
  const std::vector<unsigned char>& der_;
  std::size_t at_;
  std::size_t end_;
};

// Whether e is the OBJECT IDENTIFIER OpenSSL knows as nid.
bool IsOid(const CmsSignedData& cms, const DerElement& e, int nid) {
  const ASN1_OBJECT* oid = OBJ_nid2obj(nid);
  const auto contents = cms.Contents(e);
  return e.tag == kOid && oid != nullptr &&
         static_cast<std::size_t>(OBJ_length(oid)) == contents.size() &&
         std::memcmp(OBJ_get0_data(oid), contents.data(), contents.size()) == 0;
}

// The first of nids that the AlgorithmIdentifier e names, or 0.
int AlgorithmOf(const CmsSignedData& cms, const DerElement& e, std::initializer_list<int> nids) {
  Inside algorithm(cms.der, e);
  const auto oid = algorithm.Take(kOid);
  if (!oid) return 0;
  for (const int nid : nids) {
    if (IsOid(cms, *oid, nid)) return nid;
  }
  return 0;
}

// The signed attributes: each type once, the content type data, one message
// digest. Other attributes are signed too and need no reading.
const char* ReadSignedAttributes(CmsSignedData& cms) {
  constexpr const char* kBad = "the signature's signed attributes are not as CMS requires";
  bool content_type = false;
  bool digest = false;
  std::vector<std::span<const unsigned char>> types;
  const std::vector<DerElement> attributes = Inside(cms.der, cms.signed_attributes).Rest();
  if (attributes.size() > kMaxSignedAttributes) return kBad;
  for (const DerElement& attribute : attributes) {
    if (attribute.tag != kSequence) return kBad;
    Inside parts(cms.der, attribute);
    const auto type = parts.Take(kOid);
    const auto values = parts.Take(kSet);
    if (!type || !values || !parts.AtEnd()) return kBad;
    const auto type_bytes = cms.Contents(*type);
    for (const auto& seen : types) {
      if (std::equal(seen.begin(), seen.end(), type_bytes.begin(), type_bytes.end())) return kBad;
    }
    types.push_back(type_bytes);
    const std::vector<DerElement> value = Inside(cms.der, *values).Rest();
    if (IsOid(cms, *type, NID_pkcs9_contentType)) {
      if (value.size() != 1 || !IsOid(cms, value[0], NID_pkcs7_data)) return kBad;
      content_type = true;
    } else if (IsOid(cms, *type, NID_pkcs9_messageDigest)) {
      if (value.size() != 1 || value[0].tag != kOctetString) return kBad;
      cms.message_digest = value[0];
      digest = true;
    } else if (value.empty()) {
      return kBad;
    }
  }
  return content_type && digest ? nullptr : kBad;
}

// The unsigned attributes: not covered by the signature, each read as an
// attribute all the same; the time-stamp tokens among them are kept.
const char* ReadUnsignedAttributes(CmsSignedData& cms, const DerElement& set) {
  constexpr const char* kBad = "the signature's unsigned attributes are not as CMS requires";
  const std::vector<DerElement> attributes = Inside(cms.der, set).Rest();
  if (attributes.size() > kMaxSignedAttributes) return kBad;
  for (const DerElement& attribute : attributes) {
    if (attribute.tag != kSequence) return kBad;
    Inside parts(cms.der, attribute);
    const auto type = parts.Take(kOid);
    const auto values = parts.Take(kSet);
    if (!type || !values || !parts.AtEnd()) return kBad;
    if (!IsOid(cms, *type, NID_id_smime_aa_timeStampToken)) continue;
    for (const DerElement& token : Inside(cms.der, *values).Rest()) {
      if (token.tag != kSequence || cms.timestamp_tokens.size() == kMaxTimestampTokens) return kBad;
      cms.timestamp_tokens.push_back(token);
    }
  }
  return nullptr;
}

const char* ReadSignerInfo(CmsSignedData& cms, const DerElement& info) {
  if (info.tag != kSequence) return kNotCms;
  Inside signer(cms.der, info);
  if (!signer.Take(kInteger)) return kNotCms;
  if (const auto by_name = signer.Take(kSequence)) {
    Inside names(cms.der, *by_name);
    const auto issuer = names.Take(kSequence);
    const auto serial = names.Take(kInteger);
    if (!issuer || !serial || !names.AtEnd()) return kNotCms;
    cms.issuer = *issuer;
    cms.serial = *serial;
  } else if (const auto key_id = signer.Take(kKeyId)) {
    cms.by_key_id = true;
    cms.key_id = *key_id;
  } else {
    return kNotCms;
  }
  const auto digest = signer.Take(kSequence);
  if (!digest) return kNotCms;
  cms.digest = AlgorithmOf(cms, *digest, {NID_sha256, NID_sha384, NID_sha512});
  if (cms.digest == 0) return "the signature's digest algorithm is not supported";
  const auto attributes = signer.Take(kContext0);
  if (!attributes) return "the signature has no signed attributes";
  cms.signed_attributes = *attributes;
  const auto algorithm = signer.Take(kSequence);
  const auto value = signer.Take(kOctetString);
  const auto unsigned_attributes = signer.Take(kContext1);
  if (!algorithm || !value || !signer.AtEnd()) return kNotCms;
  if (unsigned_attributes) {
    if (const char* problem = ReadUnsignedAttributes(cms, *unsigned_attributes)) return problem;
  }
  cms.algorithm =
      AlgorithmOf(cms, *algorithm,
                  {NID_X9_62_id_ecPublicKey, NID_ecdsa_with_SHA256, NID_ecdsa_with_SHA384,
                   NID_ecdsa_with_SHA512, NID_rsaEncryption, NID_sha256WithRSAEncryption,
                   NID_sha384WithRSAEncryption, NID_sha512WithRSAEncryption});
  if (cms.algorithm == 0) return "the signature's algorithm is not supported";
  cms.signature = *value;
  return ReadSignedAttributes(cms);
}

}  // namespace

const char* ReadCmsSignedData(std::vector<unsigned char> der, CmsSignedData* out) {
  CmsSignedData& cms = *out;
  cms = CmsSignedData{};
  if (der.empty()) return kNotDer;
  DerElement top{0, der[0]};
  bool constructed = false;
  if (top.tag != kSequence ||
      !DerHeader(der.data(), der.size(), &top.header, &top.length, &constructed) ||
      !DerWellFormed(der.data(), top.End(), 0) ||
      std::any_of(der.begin() + static_cast<std::ptrdiff_t>(top.End()), der.end(),
                  [](unsigned char b) { return b != 0; }))
    return kNotDer;
  der.resize(top.End());
  cms.der = std::move(der);

  // ContentInfo: the type signedData, then [0] EXPLICIT SignedData.
  Inside info(cms.der, top);
  const auto type = info.Take(kOid);
  const auto wrapped = info.Take(kContext0);
  if (!type || !IsOid(cms, *type, NID_pkcs7_signed) || !wrapped || !info.AtEnd()) return kNotCms;
  Inside outer(cms.der, *wrapped);
  const auto signed_data = outer.Take(kSequence);
  if (!signed_data || !outer.AtEnd()) return kNotCms;

  // SignedData: version, digest algorithms, the content's type (and no
  // content), [0] certificates, [1] revocation lists, signer infos.
  Inside fields(cms.der, *signed_data);
  const auto version = fields.Take(kInteger);
  const auto digests = fields.Take(kSet);
  const auto content = fields.Take(kSequence);
  if (!version || !digests || !content) return kNotCms;
  Inside encapsulated(cms.der, *content);
  const auto content_type = encapsulated.Take(kOid);
  if (!content_type || !IsOid(cms, *content_type, NID_pkcs7_data)) return kNotCms;
  if (!encapsulated.AtEnd()) return "the signature is not detached: it holds content of its own";
  if (const auto certificates = fields.Take(kContext0)) {
    // Other kinds of certificate (attribute certificates) cannot sign.
    for (const DerElement& e : Inside(cms.der, *certificates).Rest()) {
      if (e.tag == kSequence) cms.certificates.push_back(e);
    }
  }
  fields.Take(kContext1);
  const auto signers = fields.Take(kSet);
  if (!signers || !fields.AtEnd()) return kNotCms;
  const std::vector<DerElement> infos = Inside(cms.der, *signers).Rest();
  if (infos.size() != 1) return "the signature has not exactly one signer";
  return ReadSignerInfo(cms, infos[0]);
}

}  // namespace fm
