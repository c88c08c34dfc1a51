// The signature's DER is checked by hand before OpenSSL parses it; then the
// signed digest, the signature value and the signer's chain.
#include "sign/VerifyCms.h"

#include <openssl/objects.h>

#include <algorithm>
#include <cstring>

namespace fm {
namespace {

// Nesting of DER the reader follows; CMS with certificates needs about a dozen.
constexpr int kMaxDerDepth = 32;

constexpr std::array<int, 3> kDigestNids = {NID_sha256, NID_sha384, NID_sha512};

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

void FreeCertificates(STACK_OF(X509) * certificates) { sk_X509_pop_free(certificates, X509_free); }

}  // namespace

SignedDigests::SignedDigests() {
  for (std::size_t i = 0; i < contexts_.size(); ++i) {
    contexts_[i].reset(EVP_MD_CTX_new());
    EVP_DigestInit_ex(contexts_[i].get(), DigestOf(kDigestNids[i]), nullptr);
  }
}

void SignedDigests::Update(const unsigned char* data, std::size_t size) {
  for (auto& ctx : contexts_) EVP_DigestUpdate(ctx.get(), data, size);
}

bool SignedDigests::Final(int nid, std::vector<unsigned char>* out) {
  const auto which = std::find(kDigestNids.begin(), kDigestNids.end(), nid);
  if (which == kDigestNids.end()) return false;
  out->resize(EVP_MAX_MD_SIZE);
  unsigned int size = 0;
  EVP_DigestFinal_ex(contexts_[static_cast<std::size_t>(which - kDigestNids.begin())].get(),
                     out->data(), &size);
  out->resize(size);
  return true;
}

SignatureCheck CheckCmsSignature(std::vector<unsigned char> der, SignedDigests& digests,
                                 const TrustStore& trust, std::optional<std::time_t> signing_time) {
  SignatureCheck check;
  check.status = SignatureStatus::kMismatch;
  auto fail = [&check](const char* problem) {
    check.problem = problem;
    return check;
  };

  std::size_t header = 0;
  std::size_t length = 0;
  bool constructed = false;
  if (!DerHeader(der.data(), der.size(), &header, &length, &constructed) || der[0] != 0x30 ||
      !DerWellFormed(der.data(), header + length, 0) ||
      std::any_of(der.begin() + static_cast<std::ptrdiff_t>(header + length), der.end(),
                  [](unsigned char b) { return b != 0; }))
    return fail("the signature is not well-formed");
  der.resize(header + length);

  const unsigned char* p = der.data();
  CmsPtr cms(d2i_CMS_ContentInfo(nullptr, &p, static_cast<long>(der.size())));
  if (!cms || OBJ_obj2nid(CMS_get0_type(cms.get())) != NID_pkcs7_signed) {
    TakeOpenSslError();
    return fail("the signature is not a CMS signature");
  }
  STACK_OF(CMS_SignerInfo)* infos = CMS_get0_SignerInfos(cms.get());
  if (infos == nullptr || sk_CMS_SignerInfo_num(infos) != 1)
    return fail("the signature has not exactly one signer");
  CMS_SignerInfo* si = sk_CMS_SignerInfo_value(infos, 0);
  CMS_set1_signers_certs(cms.get(), nullptr, 0);
  TakeOpenSslError();
  X509* signer = nullptr;
  X509_ALGOR* digest_alg = nullptr;
  CMS_SignerInfo_get0_algs(si, nullptr, &signer, &digest_alg, nullptr);
  if (signer == nullptr) return fail("the signer's certificate is missing");
  check.subject = CertificateSubject(signer);
  check.fingerprint = CertificateFingerprint(signer);

  const ASN1_OBJECT* digest_oid = nullptr;
  X509_ALGOR_get0(&digest_oid, nullptr, nullptr, digest_alg);
  std::vector<unsigned char> digest;
  if (!digests.Final(OBJ_obj2nid(digest_oid), &digest))
    return fail("the signature's digest algorithm is not supported");
  const auto* signed_digest = static_cast<const ASN1_OCTET_STRING*>(CMS_signed_get0_data_by_OBJ(
      si, OBJ_nid2obj(NID_pkcs9_messageDigest), -3, V_ASN1_OCTET_STRING));
  if (signed_digest == nullptr ||
      ASN1_STRING_length(signed_digest) != static_cast<int>(digest.size()) ||
      std::memcmp(ASN1_STRING_get0_data(signed_digest), digest.data(), digest.size()) != 0)
    return fail("the document was changed after it was signed");
  if (CMS_SignerInfo_verify(si) != 1) {
    TakeOpenSslError();
    return fail("the signature value is wrong");
  }
  check.status = SignatureStatus::kSigned;

  // Trust: the signer's certificate, with the ones the signature carries.
  OpenSslPtr<STACK_OF(X509), FreeCertificates> carried(CMS_get1_certs(cms.get()));
  trust.Judge(signer, carried.get(), signing_time, check);
  return check;
}

}  // namespace fm
