// A signature's CMS checked: read by hand (CmsSignedData), the signer found
// among the certificates it carries, the signed digest compared with the
// covered bytes, the signature value verified over the signed attributes, and
// the signer's chain judged by the run's trust.
#include "cms/VerifyCms.h"

#include <openssl/core_names.h>
#include <openssl/objects.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

#include "cms/CmsSignedData.h"

namespace fm {
namespace {

const EVP_MD* DigestOf(int nid) {
  switch (nid) {
    case NID_sha256:
      return EVP_sha256();
    case NID_sha384:
      return EVP_sha384();
    default:
      return EVP_sha512();
  }
}

// Whether the signature algorithm fits the signer's key: ECDSA for an EC key,
// RSA PKCS#1 v1.5 for an RSA one, and where the algorithm names a digest, the
// signer's digest.
bool Fits(int algorithm, int digest, const EVP_PKEY* key) {
  struct Names {
    int digest;
    int ecdsa;
    int rsa;
  };
  static constexpr Names kNames[] = {
      {NID_sha256, NID_ecdsa_with_SHA256, NID_sha256WithRSAEncryption},
      {NID_sha384, NID_ecdsa_with_SHA384, NID_sha384WithRSAEncryption},
      {NID_sha512, NID_ecdsa_with_SHA512, NID_sha512WithRSAEncryption},
  };
  const auto* names = std::find_if(std::begin(kNames), std::end(kNames),
                                   [digest](const Names& n) { return n.digest == digest; });
  if (names == std::end(kNames)) return false;
  if (EVP_PKEY_is_a(key, "EC"))
    return algorithm == NID_X9_62_id_ecPublicKey || algorithm == names->ecdsa;
  if (EVP_PKEY_is_a(key, "RSA")) return algorithm == NID_rsaEncryption || algorithm == names->rsa;
  return false;
}

// "EC secp256k1" when key is not one PDF readers verify: RSA, or ECDSA on
// the NIST curves P-256, P-384 and P-521 (the keys weaker than wanted among
// them are judged by the trust); empty when it is.
std::string UnverifiableKey(const EVP_PKEY* key) {
  if (EVP_PKEY_is_a(key, "RSA")) return {};
  if (EVP_PKEY_is_a(key, "EC")) {
    char curve[80] = {};
    if (EVP_PKEY_get_utf8_string_param(key, OSSL_PKEY_PARAM_GROUP_NAME, curve, sizeof curve,
                                       nullptr) != 1) {
      TakeOpenSslError();
      return "EC with explicit parameters";
    }
    for (const char* known : {"prime256v1", "secp384r1", "secp521r1"}) {
      if (std::strcmp(curve, known) == 0) return {};
    }
    return std::string("EC ") + curve;
  }
  const char* type = EVP_PKEY_get0_type_name(key);
  return type != nullptr ? type : "unknown";
}

bool SameBytes(std::span<const unsigned char> a, const unsigned char* b, std::size_t size) {
  return a.size() == size && std::memcmp(a.data(), b, size) == 0;
}

// Whether cert is the one the signer identifier names.
bool Identifies(const CmsSignedData& cms, X509* cert) {
  if (cms.by_key_id) {
    const ASN1_OCTET_STRING* id = X509_get0_subject_key_id(cert);
    return id != nullptr && SameBytes(cms.Contents(cms.key_id), ASN1_STRING_get0_data(id),
                                      static_cast<std::size_t>(ASN1_STRING_length(id)));
  }
  const unsigned char* issuer = nullptr;
  std::size_t issuer_size = 0;
  if (X509_NAME_get0_der(X509_get_issuer_name(cert), &issuer, &issuer_size) != 1 ||
      !SameBytes(cms.Whole(cms.issuer), issuer, issuer_size))
    return false;
  const auto serial_der = cms.Whole(cms.serial);
  const unsigned char* p = serial_der.data();
  OpenSslPtr<ASN1_INTEGER, ASN1_INTEGER_free> serial(
      d2i_ASN1_INTEGER(nullptr, &p, static_cast<long>(serial_der.size())));
  TakeOpenSslError();
  return serial && ASN1_INTEGER_cmp(serial.get(), X509_get0_serialNumber(cert)) == 0;
}

void FreeCertificates(STACK_OF(X509) * certificates) { sk_X509_pop_free(certificates, X509_free); }
using Certificates = OpenSslPtr<STACK_OF(X509), FreeCertificates>;

}  // namespace

struct CmsCheck::Parsed {
  CmsSignedData cms;
  Certificates carried;  // the certificates the signature carries
  std::shared_ptr<const TrustStore::Carried> signer;
};

CmsCheck::CmsCheck(std::vector<unsigned char> der, const TrustStore& trust)
    : trust_(trust), parsed_(std::make_unique<Parsed>()) {
  check_.status = SignatureStatus::kMismatch;
  if (std::string problem = Read(std::move(der)); !problem.empty()) {
    check_.problem = std::move(problem);
    digest_.reset();
  }
}

std::string CmsCheck::Read(std::vector<unsigned char> der) {
  const CmsSignedData& cms = parsed_->cms;
  if (const char* problem = ReadCmsSignedData(std::move(der), &parsed_->cms)) return problem;
  parsed_->carried.reset(sk_X509_new_null());
  for (const DerElement& element : cms.certificates) {
    const auto bytes = cms.Whole(element);
    auto carried = trust_.Certificate(bytes.data(), bytes.size());
    if (!carried || !parsed_->carried ||
        sk_X509_push(parsed_->carried.get(), carried->certificate.get()) == 0)
      return "the signature is not a CMS signature";
    X509_up_ref(carried->certificate.get());  // the stack holds a reference of its own
    if (!parsed_->signer && Identifies(cms, carried->certificate.get()))
      parsed_->signer = std::move(carried);
  }
  if (!parsed_->signer) return "the signer's certificate is missing";
  check_.subject = parsed_->signer->subject;
  check_.fingerprint = parsed_->signer->fingerprint;
  const EVP_PKEY* key = X509_get0_pubkey(parsed_->signer->certificate.get());
  if (key == nullptr) return "the signer's key cannot be read";
  if (const std::string kind = UnverifiableKey(key); !kind.empty())
    return "the signer's key is not one PDF readers verify (" + kind +
           "; RSA or ECDSA on P-256, P-384 or P-521 is needed)";
  if (!Fits(cms.algorithm, cms.digest, key)) return "the signature's algorithm is not supported";
  for (const CmsSignedData::CertificateHash& named : cms.certificate_hashes) {
    unsigned char hash[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    if (X509_digest(parsed_->signer->certificate.get(), EVP_get_digestbynid(named.digest), hash,
                    &size) != 1 ||
        !SameBytes(cms.Contents(named.hash), hash, size)) {
      TakeOpenSslError();
      return "the signature's signing certificate attribute names another certificate";
    }
  }
  digest_.reset(EVP_MD_CTX_new());
  if (!digest_ || EVP_DigestInit_ex(digest_.get(), DigestOf(cms.digest), nullptr) != 1) {
    TakeOpenSslError();
    return "the signature's digest algorithm is not supported";
  }
  return {};
}

CmsCheck::~CmsCheck() = default;

void CmsCheck::Update(const unsigned char* data, std::size_t size) {
  if (digest_) EVP_DigestUpdate(digest_.get(), data, size);
}

const EVP_MD_CTX* CmsCheck::Sha256SoFar() const {
  if (!digest_ || EVP_MD_get_type(EVP_MD_CTX_get0_md(digest_.get())) != NID_sha256) return nullptr;
  return digest_.get();
}

SignatureCheck CmsCheck::Verdict(std::optional<std::time_t> signing_time,
                                 std::span<const TrustStore::TimestampVerdict> document_stamps) {
  if (!digest_) return check_;
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int size = 0;
  EVP_DigestFinal_ex(digest_.get(), digest, &size);
  digest_.reset();
  const CmsSignedData& cms = parsed_->cms;
  if (!SameBytes(cms.Contents(cms.message_digest), digest, size)) {
    check_.problem = "the document was changed after it was signed";
    return check_;
  }
  // The signature is over the signed attributes as they stand, tagged as the
  // SET OF they are.
  const auto whole = cms.Whole(cms.signed_attributes);
  std::vector<unsigned char> attributes(whole.begin(), whole.end());
  attributes[0] = 0x31;
  const auto value = cms.Contents(cms.signature);
  X509* signer = parsed_->signer->certificate.get();
  EvpMdCtxPtr verify(EVP_MD_CTX_new());
  if (!verify ||
      EVP_DigestVerifyInit(verify.get(), nullptr, DigestOf(cms.digest), nullptr,
                           X509_get0_pubkey(signer)) != 1 ||
      EVP_DigestVerify(verify.get(), value.data(), value.size(), attributes.data(),
                       attributes.size()) != 1) {
    TakeOpenSslError();
    check_.problem = "the signature value is wrong";
    return check_;
  }
  check_.status = SignatureStatus::kSigned;
  // A signing time before the certificate's start is the signer's word
  // against the certificate's: never shown as the time it was signed.
  if (signing_time && X509_cmp_time(X509_get0_notBefore(signer), &*signing_time) > 0)
    check_.stated_time_unproven = true;

  // The earliest timestamp that counts is the trusted time; one that does
  // not verify breaks the signature.
  std::optional<std::time_t> trusted_time;
  for (const DerElement& token : cms.timestamp_tokens) {
    const TrustStore::TimestampVerdict stamp = trust_.JudgeTimestamp(cms.Whole(token), value);
    switch (stamp.state) {
      case TrustStore::TimestampVerdict::State::kBroken:
        check_.status = SignatureStatus::kMismatch;
        check_.problem = stamp.problem;
        check_.timestamp.reset();
        return check_;
      case TrustStore::TimestampVerdict::State::kNotCounted:
        if (check_.timestamp_problem.empty()) check_.timestamp_problem = stamp.problem;
        break;
      case TrustStore::TimestampVerdict::State::kCounts:
        if (!trusted_time || stamp.time < *trusted_time) {
          trusted_time = stamp.time;
          check_.timestamp = stamp.shown;
        }
        break;
    }
  }
  for (const TrustStore::TimestampVerdict& stamp : document_stamps) {
    if (stamp.state == TrustStore::TimestampVerdict::State::kNotCounted &&
        check_.timestamp_problem.empty())
      check_.timestamp_problem = stamp.problem;
    if (stamp.state == TrustStore::TimestampVerdict::State::kCounts &&
        (!trusted_time || stamp.time < *trusted_time)) {
      trusted_time = stamp.time;
      check_.timestamp = stamp.shown;
    }
  }
  if (trusted_time) check_.timestamp_problem.clear();
  // Trust: the signer's certificate, with the ones the signature carries.
  trust_.Judge(signer, parsed_->carried.get(), signing_time, check_, trusted_time);
  return check_;
}

}  // namespace fm
