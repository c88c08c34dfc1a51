// Reading a signature's CMS by hand. OpenSSL's own CMS decoder costs more than
// the rest of a signature's check but the hash and the signature itself (some
// 85 to 170 µs, most of it decoding the carried certificates again, against
// about 1 µs here); the parts a check needs are few, and each is read here
// with its bounds checked. It takes only DER, and nothing OpenSSL's CMS_verify
// would refuse: tests/cms/VerifyCmsTest.cpp holds the two side by side.
#include "cms/CmsSignedData.h"

#include <openssl/objects.h>
#include <openssl/x509.h>

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <optional>

#include "crypto/OpenSsl.h"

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
constexpr unsigned char kNull = 0x05;
constexpr unsigned char kOid = 0x06;
constexpr unsigned char kContext0 = 0xA0;  // [0], constructed
constexpr unsigned char kContext1 = 0xA1;  // [1], constructed
constexpr unsigned char kKeyId = 0x80;     // [0] IMPLICIT OCTET STRING

constexpr const char* kNotDer = "cms.not-der";
constexpr const char* kNotCms = "cms.not-cms";

// Reads one DER header at p (n bytes left): tag and content length. Only the
// shortest encodings are taken: the indefinite length of BER, a long form for
// a short length, a length or tag number padded with zeros are refused.
bool DerHeader(const unsigned char* p, std::size_t n, std::size_t* header, std::size_t* length,
               bool* constructed) {
  std::size_t i = 0;
  if (n < 2) return false;
  *constructed = (p[0] & 0x20) != 0;
  if ((p[i++] & 0x1F) == 0x1F) {
    if (p[i] == 0x80 || p[i] < 0x1F) return false;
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
    if (digits == 0 || digits > 4 || n - i < digits || p[i] == 0) return false;
    *length = 0;
    for (std::size_t k = 0; k < digits; ++k) *length = *length << 8 | p[i++];
    if (*length < 0x80) return false;
  }
  *header = i;
  return *length <= n - i;
}

// Whether the contents of a primitive element of a universal type are as DER
// has them: OpenSSL refuses the others, or re-encodes them differently from
// what was signed.
bool DerContents(unsigned char tag, const unsigned char* p, std::size_t n) {
  switch (tag) {
    case 0x00:  // the end of BER's indefinite lengths
      return false;
    case 0x01:  // BOOLEAN
      return n == 1 && (p[0] == 0x00 || p[0] == 0xFF);
    case 0x02:  // INTEGER, in the fewest bytes
      return n >= 1 &&
             !(n >= 2 && ((p[0] == 0x00 && p[1] < 0x80) || (p[0] == 0xFF && p[1] >= 0x80)));
    case 0x03:  // BIT STRING: unused bits below 8, and zero
      return n >= 1 && p[0] < 8 && (n > 1 || p[0] == 0) &&
             (n == 1 || (p[n - 1] & ((1u << p[0]) - 1)) == 0);
    case 0x05:  // NULL
      return n == 0;
    case 0x06:  // OBJECT IDENTIFIER: no arc padded with 0x80, the last one ended
      if (n == 0 || (p[n - 1] & 0x80) != 0) return false;
      for (std::size_t i = 0; i < n; ++i) {
        if (p[i] == 0x80 && (i == 0 || (p[i - 1] & 0x80) == 0)) return false;
      }
      return true;
    default:
      return true;
  }
}

// Whether the n bytes at p are a sequence of DER elements: shortest headers,
// strings primitive, SEQUENCE and SET constructed, contents as above.
bool DerWellFormed(const unsigned char* p, std::size_t n, int depth) {
  if (depth > kMaxDerDepth) return false;
  while (n > 0) {
    std::size_t header = 0;
    std::size_t length = 0;
    bool constructed = false;
    if (!DerHeader(p, n, &header, &length, &constructed)) return false;
    if ((p[0] & 0xC0) == 0) {  // universal
      const unsigned char number = p[0] & 0x1F;
      const bool structure = number == 0x10 || number == 0x11;
      if (constructed != structure) return false;
      if (!constructed && !DerContents(p[0], p + header, length)) return false;
    }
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

// The first of nids that the AlgorithmIdentifier e names, or 0. Parameters
// are absent or NULL, as for every algorithm read here.
int AlgorithmOf(const CmsSignedData& cms, const DerElement& e, std::initializer_list<int> nids) {
  if (e.tag != kSequence) return 0;
  Inside algorithm(cms.der, e);
  const auto oid = algorithm.Take(kOid);
  algorithm.Take(kNull);
  if (!oid || !algorithm.AtEnd()) return 0;
  for (const int nid : nids) {
    if (IsOid(cms, *oid, nid)) return nid;
  }
  return 0;
}

// Whether e is a small INTEGER (DER was checked before) of one of values.
bool IsVersion(const CmsSignedData& cms, const DerElement& e, std::initializer_list<int> values) {
  const auto contents = cms.Contents(e);
  return contents.size() == 1 &&
         std::find(values.begin(), values.end(), contents[0]) != values.end();
}

// Whether the elements of a SET OF stand in DER's order: by their encodings,
// a shorter one first when it begins the longer. OpenSSL puts the values of
// an attribute in that order before it checks a signature over them.
bool InDerOrder(const CmsSignedData& cms, const std::vector<DerElement>& elements) {
  for (std::size_t i = 1; i < elements.size(); ++i) {
    const auto a = cms.Whole(elements[i - 1]);
    const auto b = cms.Whole(elements[i]);
    if (std::lexicographical_compare(b.begin(), b.end(), a.begin(), a.end())) return false;
  }
  return true;
}

// Attributes: a SET OF SEQUENCE { type, SET OF value }, at least one value,
// in DER's order.
bool AttributesWellFormed(const CmsSignedData& cms, const std::vector<DerElement>& attributes) {
  if (!InDerOrder(cms, attributes)) return false;
  for (const DerElement& attribute : attributes) {
    if (attribute.tag != kSequence) return false;
    Inside parts(cms.der, attribute);
    const auto type = parts.Take(kOid);
    const auto values = parts.Take(kSet);
    if (!type || !values || !parts.AtEnd()) return false;
    const std::vector<DerElement> value = Inside(cms.der, *values).Rest();
    if (value.empty() || !InDerOrder(cms, value)) return false;
  }
  return true;
}

// A signing certificate attribute (ESS, RFC 5035): the hash of the signer's
// certificate that its first certificate identifier holds, in SHA-1 (v1) or
// in the algorithm it names (v2: SHA-256 unless named).
bool ReadSigningCertificate(CmsSignedData& cms, const DerElement& value, bool v2) {
  if (value.tag != kSequence) return false;
  const auto certs = Inside(cms.der, value).Take(kSequence);
  if (!certs) return false;
  const auto id = Inside(cms.der, *certs).Take(kSequence);
  if (!id) return false;
  Inside fields(cms.der, *id);
  int digest = v2 ? NID_sha256 : NID_sha1;
  if (const auto algorithm = v2 ? fields.Take(kSequence) : std::nullopt) {
    digest = AlgorithmOf(cms, *algorithm, {NID_sha256, NID_sha384, NID_sha512});
    if (digest == 0) return false;
  }
  const auto hash = fields.Take(kOctetString);
  if (!hash) return false;
  cms.certificate_hashes.push_back({digest, *hash});
  return true;
}

// The signed attributes: each type once, the content type data, one message
// digest. Other attributes are signed too and need no reading.
const char* ReadSignedAttributes(CmsSignedData& cms) {
  constexpr const char* kBad = "cms.signed-attributes";
  bool content_type = false;
  bool digest = false;
  std::vector<std::span<const unsigned char>> types;
  const std::vector<DerElement> attributes = Inside(cms.der, cms.signed_attributes).Rest();
  if (attributes.size() > kMaxSignedAttributes || !AttributesWellFormed(cms, attributes))
    return kBad;
  for (const DerElement& attribute : attributes) {
    Inside parts(cms.der, attribute);
    const auto type = parts.Take(kOid);
    const auto values = parts.Take(kSet);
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
    } else if (IsOid(cms, *type, NID_id_smime_aa_signingCertificateV2)) {
      if (value.size() != 1 || !ReadSigningCertificate(cms, value[0], true)) return kBad;
    } else if (IsOid(cms, *type, NID_id_smime_aa_signingCertificate)) {
      if (value.size() != 1 || !ReadSigningCertificate(cms, value[0], false)) return kBad;
    }
  }
  return content_type && digest ? nullptr : kBad;
}

// The unsigned attributes: not covered by the signature (the free bits, time
// stamps), each read as a well-formed attribute all the same, whatever its
// type; the time-stamp tokens among them are kept.
const char* ReadUnsignedAttributes(CmsSignedData& cms, const DerElement& set) {
  constexpr const char* kBad = "cms.unsigned-attributes";
  const std::vector<DerElement> attributes = Inside(cms.der, set).Rest();
  if (attributes.size() > kMaxSignedAttributes || !AttributesWellFormed(cms, attributes))
    return kBad;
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
  const auto version = signer.Take(kInteger);
  if (!version) return kNotCms;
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
  // Version 1 names the signer by issuer and serial, 3 by key identifier.
  if (!IsVersion(cms, *version, {cms.by_key_id ? 3 : 1})) return kNotCms;
  const auto digest = signer.Take(kSequence);
  if (!digest) return kNotCms;
  cms.digest = AlgorithmOf(cms, *digest, {NID_sha256, NID_sha384, NID_sha512});
  if (cms.digest == 0) return "cms.digest";
  const auto attributes = signer.Take(kContext0);
  if (!attributes) return "cms.no-signed-attributes";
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
  if (cms.algorithm == 0) return "cms.algorithm";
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
  if (!encapsulated.AtEnd()) return "cms.not-detached";
  if (const auto certificates = fields.Take(kContext0)) {
    // Only certificates: other kinds (attribute certificates) cannot sign,
    // and are not passed over unread.
    for (const DerElement& e : Inside(cms.der, *certificates).Rest()) {
      if (e.tag != kSequence) return "cms.certificate-kind";
      cms.certificates.push_back(e);
    }
    if (!InDerOrder(cms, cms.certificates)) return kNotDer;
  }
  // Revocation lists are not needed for the check, but read whole, as
  // OpenSSL reads them: one that does not decode is refused.
  if (const auto crls = fields.Take(kContext1)) {
    const std::vector<DerElement> lists = Inside(cms.der, *crls).Rest();
    if (!InDerOrder(cms, lists)) return kNotDer;
    for (const DerElement& e : lists) {
      if (e.tag != kSequence) return "cms.revocation-kind";
      const auto whole = cms.Whole(e);
      const unsigned char* p = whole.data();
      OpenSslPtr<X509_CRL, X509_CRL_free> crl(
          d2i_X509_CRL(nullptr, &p, static_cast<long>(whole.size())));
      TakeOpenSslError();
      if (!crl || p != whole.data() + whole.size()) return "cms.revocation-lists";
    }
  }
  const auto signers = fields.Take(kSet);
  if (!signers || !fields.AtEnd()) return kNotCms;
  const std::vector<DerElement> infos = Inside(cms.der, *signers).Rest();
  if (infos.size() != 1) return "cms.signers";
  if (const char* problem = ReadSignerInfo(cms, infos[0])) return problem;
  // The digest algorithms are not signed: they name the signer's, and only it
  // (OpenSSL hashes the content in each, and fails on one it does not know).
  const std::vector<DerElement> algorithms = Inside(cms.der, *digests).Rest();
  if (algorithms.size() != 1 ||
      AlgorithmOf(cms, algorithms[0], {NID_sha256, NID_sha384, NID_sha512}) != cms.digest)
    return "cms.digest-algorithms";
  // Version 3 when the signer is named by key identifier.
  if (!IsVersion(cms, *version, {cms.by_key_id ? 3 : 1})) return kNotCms;
  return nullptr;
}

}  // namespace fm
