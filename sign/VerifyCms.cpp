// The signature's DER is checked by hand before OpenSSL parses it; then the
// signed digest, the signature value and the signer's chain.
#include "sign/VerifyCms.h"

#include <openssl/objects.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>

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
using Certificates = OpenSslPtr<STACK_OF(X509), FreeCertificates>;

// One element of well-formed DER: where it starts, its tag's first byte, and
// the sizes of its header and its contents.
struct DerElement {
  std::size_t at = 0;
  unsigned char tag = 0;
  std::size_t header = 0;
  std::size_t length = 0;
  std::size_t End() const { return at + header + length; }
};

// The elements the contents of outer hold, in order.
std::vector<DerElement> Children(const std::vector<unsigned char>& der, const DerElement& outer) {
  std::vector<DerElement> children;
  for (std::size_t at = outer.at + outer.header; at < outer.End();) {
    DerElement child{at, der[at]};
    bool constructed = false;
    if (!DerHeader(der.data() + at, outer.End() - at, &child.header, &child.length, &constructed))
      return {};
    children.push_back(child);
    at = child.End();
  }
  return children;
}

void AppendHeader(std::vector<unsigned char>& out, unsigned char tag, std::size_t length) {
  out.push_back(tag);
  if (length < 0x80) {
    out.push_back(static_cast<unsigned char>(length));
    return;
  }
  std::vector<unsigned char> digits;
  for (; length != 0; length >>= 8) digits.insert(digits.begin(), length & 0xFF);
  out.push_back(static_cast<unsigned char>(0x80 | digits.size()));
  out.insert(out.end(), digits.begin(), digits.end());
}

// The signature's CMS (ContentInfo, [0] SignedData: version, digest
// algorithms, content, [0] certificates, [1] CRLs, signer infos) without the
// certificates, which go to *certificates. OpenSSL 3.0 decodes each
// certificate's key through its provider machinery, most of the cost of a
// signature check; the reports of one signer carry the same certificates, and
// the run decodes each of them once (TrustStore::Certificate). A CMS of another
// shape is kept whole and decoded as it is.
std::vector<unsigned char> SplitCertificates(const std::vector<unsigned char>& der,
                                             std::vector<DerElement>* certificates) {
  DerElement top{0, der[0]};
  bool constructed = false;
  DerHeader(der.data(), der.size(), &top.header, &top.length, &constructed);
  const auto info = Children(der, top);
  if (info.size() != 2 || info[1].tag != 0xA0) return der;
  const auto wrapped = Children(der, info[1]);
  if (wrapped.size() != 1 || wrapped[0].tag != 0x30) return der;
  const auto fields = Children(der, wrapped[0]);
  const auto carried =
      std::find_if(fields.begin(), fields.end(), [](const DerElement& e) { return e.tag == 0xA0; });
  if (carried == fields.end()) return der;
  *certificates = Children(der, *carried);
  if (certificates->empty() || std::any_of(certificates->begin(), certificates->end(),
                                           [](const DerElement& e) { return e.tag != 0x30; })) {
    certificates->clear();  // other kinds of certificate, or none: left to OpenSSL
    return der;
  }
  std::vector<unsigned char> signed_data;
  for (auto field = fields.begin(); field != fields.end(); ++field) {
    if (field != carried)
      signed_data.insert(signed_data.end(), der.begin() + field->at, der.begin() + field->End());
  }
  std::vector<unsigned char> explicit_data;
  AppendHeader(explicit_data, 0x30, signed_data.size());
  explicit_data.insert(explicit_data.end(), signed_data.begin(), signed_data.end());
  std::vector<unsigned char> content(der.begin() + info[0].at, der.begin() + info[0].End());
  AppendHeader(content, 0xA0, explicit_data.size());
  content.insert(content.end(), explicit_data.begin(), explicit_data.end());
  std::vector<unsigned char> out;
  AppendHeader(out, 0x30, content.size());
  out.insert(out.end(), content.begin(), content.end());
  return out;
}

}  // namespace

struct CmsCheck::Parsed {
  CmsPtr cms;
  CMS_SignerInfo* signer_info = nullptr;
  X509* signer = nullptr;
  Certificates carried;  // the certificates the signature carries
};

CmsCheck::CmsCheck(std::vector<unsigned char> der, const TrustStore& trust)
    : trust_(trust), parsed_(std::make_unique<Parsed>()) {
  check_.status = SignatureStatus::kMismatch;
  if (const char* problem = Read(std::move(der))) {
    check_.problem = problem;
    digest_.reset();
  }
}

const char* CmsCheck::Read(std::vector<unsigned char> der) {
  std::size_t header = 0;
  std::size_t length = 0;
  bool constructed = false;
  if (!DerHeader(der.data(), der.size(), &header, &length, &constructed) || der[0] != 0x30 ||
      !DerWellFormed(der.data(), header + length, 0) ||
      std::any_of(der.begin() + static_cast<std::ptrdiff_t>(header + length), der.end(),
                  [](unsigned char b) { return b != 0; }))
    return "the signature is not well-formed";
  der.resize(header + length);

  std::vector<DerElement> certificates;
  const std::vector<unsigned char> bare = SplitCertificates(der, &certificates);
  parsed_->carried.reset(sk_X509_new_null());
  for (const DerElement& element : certificates) {
    X509Ptr cert = trust_.Certificate(der.data() + element.at, element.End() - element.at);
    if (!cert || !parsed_->carried || sk_X509_push(parsed_->carried.get(), cert.get()) == 0)
      return "the signature is not a CMS signature";
    cert.release();  // the stack owns it now
  }
  const unsigned char* p = bare.data();
  parsed_->cms.reset(d2i_CMS_ContentInfo(nullptr, &p, static_cast<long>(bare.size())));
  CMS_ContentInfo* cms = parsed_->cms.get();
  if (!cms || OBJ_obj2nid(CMS_get0_type(cms)) != NID_pkcs7_signed) {
    TakeOpenSslError();
    return "the signature is not a CMS signature";
  }
  if (certificates.empty()) parsed_->carried.reset(CMS_get1_certs(cms));
  STACK_OF(CMS_SignerInfo)* infos = CMS_get0_SignerInfos(cms);
  if (infos == nullptr || sk_CMS_SignerInfo_num(infos) != 1)
    return "the signature has not exactly one signer";
  parsed_->signer_info = sk_CMS_SignerInfo_value(infos, 0);
  CMS_set1_signers_certs(cms, parsed_->carried.get(), 0);
  TakeOpenSslError();
  X509_ALGOR* digest_alg = nullptr;
  CMS_SignerInfo_get0_algs(parsed_->signer_info, nullptr, &parsed_->signer, &digest_alg, nullptr);
  if (parsed_->signer == nullptr) return "the signer's certificate is missing";
  check_.subject = CertificateSubject(parsed_->signer);
  check_.fingerprint = CertificateFingerprint(parsed_->signer);

  const ASN1_OBJECT* digest_oid = nullptr;
  X509_ALGOR_get0(&digest_oid, nullptr, nullptr, digest_alg);
  const int nid = OBJ_obj2nid(digest_oid);
  if (std::find(kDigestNids.begin(), kDigestNids.end(), nid) == kDigestNids.end())
    return "the signature's digest algorithm is not supported";
  digest_.reset(EVP_MD_CTX_new());
  if (!digest_ || EVP_DigestInit_ex(digest_.get(), DigestOf(nid), nullptr) != 1) {
    TakeOpenSslError();
    return "the signature's digest algorithm is not supported";
  }
  return nullptr;
}

CmsCheck::~CmsCheck() = default;

void CmsCheck::Update(const unsigned char* data, std::size_t size) {
  if (digest_) EVP_DigestUpdate(digest_.get(), data, size);
}

SignatureCheck CmsCheck::Verdict(std::optional<std::time_t> signing_time) {
  if (!digest_) return check_;
  std::vector<unsigned char> digest(EVP_MAX_MD_SIZE);
  unsigned int size = 0;
  EVP_DigestFinal_ex(digest_.get(), digest.data(), &size);
  digest_.reset();
  digest.resize(size);
  const auto* signed_digest = static_cast<const ASN1_OCTET_STRING*>(CMS_signed_get0_data_by_OBJ(
      parsed_->signer_info, OBJ_nid2obj(NID_pkcs9_messageDigest), -3, V_ASN1_OCTET_STRING));
  if (signed_digest == nullptr ||
      ASN1_STRING_length(signed_digest) != static_cast<int>(digest.size()) ||
      std::memcmp(ASN1_STRING_get0_data(signed_digest), digest.data(), digest.size()) != 0) {
    check_.problem = "the document was changed after it was signed";
    return check_;
  }
  if (CMS_SignerInfo_verify(parsed_->signer_info) != 1) {
    TakeOpenSslError();
    check_.problem = "the signature value is wrong";
    return check_;
  }
  check_.status = SignatureStatus::kSigned;
  // Trust: the signer's certificate, with the ones the signature carries.
  trust_.Judge(parsed_->signer, parsed_->carried.get(), signing_time, check_);
  return check_;
}

}  // namespace fm
