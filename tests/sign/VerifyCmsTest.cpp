// The hand reading of a signature's CMS against OpenSSL's own CMS verification
// as the reference: signatures of the shapes a report's signature may have get
// the same verdict from both, whatever is changed in them; the shapes it never
// has are refused in words, where OpenSSL would take them.
#include <gtest/gtest.h>
#include <openssl/cms.h>
#include <openssl/err.h>
#include <openssl/rsa.h>

#include <algorithm>
#include <map>
#include <string>
#include <string_view>

#include "CertificateMint.h"
#include "SignTestSupport.h"
#include "sign/VerifyCms.h"

namespace fm {
namespace {

constexpr std::time_t kNow = 1797100000;
constexpr std::string_view kContent = "the bytes a report's signature covers";

const unsigned char* Data(std::string_view text) {
  return reinterpret_cast<const unsigned char*>(text.data());
}

std::vector<unsigned char> Der(CMS_ContentInfo* cms) {
  unsigned char* der = nullptr;
  const int size = i2d_CMS_ContentInfo(cms, &der);
  EXPECT_GT(size, 0);
  std::vector<unsigned char> bytes(der, der + std::max(size, 0));
  OPENSSL_free(der);
  return bytes;
}

// A detached signature of kContent as OpenSSL makes it: by each signer, with
// the digest md and flags. Before it is finished, prepare may set the signer's
// parameters; after, change may add what OpenSSL would refuse to sign, and the
// attributes are signed anew.
using SignerStep = void (*)(CMS_SignerInfo*);
std::vector<unsigned char> Sign(std::initializer_list<const SigningKey*> signers, const EVP_MD* md,
                                unsigned flags = CMS_DETACHED, SignerStep prepare = nullptr,
                                SignerStep change = nullptr) {
  flags |= CMS_BINARY | CMS_PARTIAL;
  CmsPtr cms(CMS_sign(nullptr, nullptr, nullptr, nullptr, flags));
  std::vector<CMS_SignerInfo*> infos;
  for (const SigningKey* signer : signers) {
    infos.push_back(
        CMS_add1_signer(cms.get(), signer->certificate.get(), signer->key.get(), md, flags));
    EXPECT_NE(infos.back(), nullptr);
    if (prepare != nullptr) prepare(infos.back());
  }
  for (const auto& cert : (*signers.begin())->chain) CMS_add1_cert(cms.get(), cert.get());
  BioPtr data(BIO_new_mem_buf(kContent.data(), static_cast<int>(kContent.size())));
  EXPECT_EQ(CMS_final(cms.get(), data.get(), nullptr, flags & ~CMS_PARTIAL), 1);
  if (change != nullptr) {
    change(infos[0]);
    SignAttributes(infos[0], (*signers.begin())->key.get());
  }
  return Der(cms.get());
}

// OpenSSL's verdict on der over content: the signature alone, its signer's
// certificate not judged.
bool OpenSslVerifies(const std::vector<unsigned char>& der, std::string_view content) {
  const unsigned char* p = der.data();
  CmsPtr cms(d2i_CMS_ContentInfo(nullptr, &p, static_cast<long>(der.size())));
  BioPtr data(BIO_new_mem_buf(content.data(), static_cast<int>(content.size())));
  const bool ok = cms && CMS_verify(cms.get(), nullptr, nullptr, data.get(), nullptr,
                                    CMS_NO_SIGNER_CERT_VERIFY | CMS_BINARY) == 1;
  ERR_clear_error();
  return ok;
}

SignatureCheck Ours(const std::vector<unsigned char>& der, std::string_view content) {
  static const TrustStore trust(TrustSettings{}, kNow);
  CmsCheck check(der, trust);
  check.Update(Data(content), content.size());
  return check.Verdict(std::nullopt);
}

// der with the last byte of its signature value changed.
std::vector<unsigned char> FlipValue(std::vector<unsigned char> der) {
  const unsigned char* p = der.data();
  CmsPtr cms(d2i_CMS_ContentInfo(nullptr, &p, static_cast<long>(der.size())));
  const ASN1_OCTET_STRING* value =
      CMS_SignerInfo_get0_signature(sk_CMS_SignerInfo_value(CMS_get0_SignerInfos(cms.get()), 0));
  const unsigned char* bytes = ASN1_STRING_get0_data(value);
  const auto at = std::search(der.begin(), der.end(), bytes, bytes + ASN1_STRING_length(value));
  EXPECT_NE(at, der.end());
  at[ASN1_STRING_length(value) - 1] ^= 1;
  return der;
}

// der with the last OID old_oid (its DER contents: the signer's, after the
// certificates) replaced by new_oid of the same size.
std::vector<unsigned char> ReplaceOid(std::vector<unsigned char> der,
                                      std::vector<unsigned char> old_oid,
                                      const std::vector<unsigned char>& new_oid) {
  const auto at = std::find_end(der.begin(), der.end(), old_oid.begin(), old_oid.end());
  EXPECT_NE(at, der.end());
  std::copy(new_oid.begin(), new_oid.end(), at);
  return der;
}

const SigningKey& Minted(const std::string& key) {
  static std::map<std::string, SigningKey> made;
  auto& signer = made[key];
  if (!signer.key)
    signer = test::MintCertificate(
        {"CN=Signer " + key, kNow - 86400, kNow + 86400, false, {}, nullptr, key});
  return signer;
}

TEST(VerifyCmsTest, ShapesAReportMayHaveVerifyAsOpenSslDoes) {
  const SigningKey issuer = test::MintCertificate(
      {"CN=Issuer", kNow - 86400, kNow + 86400, true, "CN=Issued", nullptr, "P-256"});
  const SigningKey issued =
      test::MintCertificate({"CN=Issued", kNow - 86400, kNow + 86400, false, {}, &issuer});
  const struct {
    const char* name;
    std::vector<unsigned char> der;
  } cases[] = {
      {"this program's own", MakeCadesSignature(test::TestSigner(), kContent).der},
      {"P-256, SHA-256", Sign({&Minted("P-256")}, EVP_sha256())},
      {"P-384, SHA-384", Sign({&Minted("P-384")}, EVP_sha384())},
      {"RSA, SHA-256", Sign({&Minted("RSA-2048")}, EVP_sha256())},
      {"RSA, SHA-512", Sign({&Minted("RSA-2048")}, EVP_sha512())},
      {"the signer named by key identifier",
       Sign({&Minted("P-256")}, EVP_sha256(), CMS_DETACHED | CMS_USE_KEYID)},
      {"an issuer carried too", Sign({&issued}, EVP_sha256())},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    EXPECT_TRUE(OpenSslVerifies(row.der, kContent));
    const SignatureCheck check = Ours(row.der, kContent);
    EXPECT_EQ(check.status, SignatureStatus::kSigned) << check.problem;

    const std::string other = std::string(kContent) + ".";
    EXPECT_FALSE(OpenSslVerifies(row.der, other));
    EXPECT_EQ(Ours(row.der, other).problem, "the document was changed after it was signed");

    const auto flipped = FlipValue(row.der);
    EXPECT_FALSE(OpenSslVerifies(flipped, kContent));
    EXPECT_EQ(Ours(flipped, kContent).problem, "the signature value is wrong");
  }
}

void PssPadding(CMS_SignerInfo* si) {
  EVP_PKEY_CTX_set_rsa_padding(CMS_SignerInfo_get0_pkey_ctx(si), RSA_PKCS1_PSS_PADDING);
}
// A message digest given twice, a content type other than data.
void SecondDigest(CMS_SignerInfo* si) {
  const unsigned char digest[32] = {1};
  CMS_signed_add1_attr_by_NID(si, NID_pkcs9_messageDigest, V_ASN1_OCTET_STRING, digest,
                              sizeof digest);
}
// The message digest cut to its first half, or with a byte more after it: each
// holds the right digest as a prefix.
void ResizeDigest(CMS_SignerInfo* si, int change) {
  const int at = CMS_signed_get_attr_by_NID(si, NID_pkcs9_messageDigest, -1);
  const ASN1_TYPE* value = X509_ATTRIBUTE_get0_type(CMS_signed_get_attr(si, at), 0);
  const ASN1_OCTET_STRING* digest = value->value.octet_string;
  std::vector<unsigned char> bytes(ASN1_STRING_get0_data(digest),
                                   ASN1_STRING_get0_data(digest) + ASN1_STRING_length(digest));
  bytes.resize(change < 0 ? bytes.size() / 2 : bytes.size() + static_cast<std::size_t>(change));
  X509_ATTRIBUTE_free(CMS_signed_delete_attr(si, at));
  CMS_signed_add1_attr_by_NID(si, NID_pkcs9_messageDigest, V_ASN1_OCTET_STRING, bytes.data(),
                              static_cast<int>(bytes.size()));
}
void HalfDigest(CMS_SignerInfo* si) { ResizeDigest(si, -1); }
void LongerDigest(CMS_SignerInfo* si) { ResizeDigest(si, 1); }
void OtherContentType(CMS_SignerInfo* si) {
  X509_ATTRIBUTE_free(
      CMS_signed_delete_attr(si, CMS_signed_get_attr_by_NID(si, NID_pkcs9_contentType, -1)));
  CMS_signed_add1_attr_by_NID(si, NID_pkcs9_contentType, V_ASN1_OBJECT,
                              OBJ_nid2obj(NID_pkcs7_enveloped), -1);
}

// Attributes of 64 types of our own beside CMS's: more than any signature
// signs (a reader that compares each with all before it stays quick).
void ManyAttributes(CMS_SignerInfo* si) {
  for (int i = 0; i < 64; ++i) {
    const std::string oid = "2.25." + std::to_string(1000 + i);
    OpenSslPtr<ASN1_OBJECT, ASN1_OBJECT_free> type(OBJ_txt2obj(oid.c_str(), 1));
    const unsigned char value = 0;
    CMS_signed_add1_attr_by_OBJ(si, type.get(), V_ASN1_OCTET_STRING, &value, 1);
  }
}

TEST(VerifyCmsTest, OtherShapesAreRefusedInWords) {
  const SigningKey& p256 = Minted("P-256");
  const std::vector<unsigned char> ecdsa_sha256 = {0x2A, 0x86, 0x48, 0xCE, 0x3D, 0x04, 0x03, 0x02};
  const std::vector<unsigned char> ecdsa_sha384 = {0x2A, 0x86, 0x48, 0xCE, 0x3D, 0x04, 0x03, 0x03};
  const struct {
    const char* name;
    std::vector<unsigned char> der;
    bool openssl;  // what OpenSSL's verification says
    const char* problem;
  } cases[] = {
      // Shapes OpenSSL takes that a report's signature never has (an imported
      // key that would make them is refused at import).
      {"RSA-PSS",
       Sign({&Minted("RSA-2048")}, EVP_sha256(), CMS_DETACHED | CMS_KEY_PARAM, PssPadding), true,
       "the signature's algorithm is not supported"},
      {"SHA-1", Sign({&p256}, EVP_sha1()), true,
       "the signature's digest algorithm is not supported"},
      {"an algorithm naming another digest",
       ReplaceOid(Sign({&p256}, EVP_sha256()), ecdsa_sha256, ecdsa_sha384), true,
       "the signature's algorithm is not supported"},
      {"no signed attributes", Sign({&p256}, EVP_sha256(), CMS_DETACHED | CMS_NOATTR), true,
       "the signature has no signed attributes"},
      {"the content inside", Sign({&p256}, EVP_sha256(), 0), true,
       "the signature is not detached: it holds content of its own"},
      {"two signers", Sign({&p256, &Minted("P-384")}, EVP_sha256()), true,
       "the signature has not exactly one signer"},
      {"too many signed attributes",
       Sign({&p256}, EVP_sha256(), CMS_DETACHED, nullptr, ManyAttributes), true,
       "the signature's signed attributes are not as CMS requires"},
      // One CMS requires, and OpenSSL does not check: the content type signed
      // is the content's.
      {"another content type", Sign({&p256}, EVP_sha256(), CMS_DETACHED, nullptr, OtherContentType),
       true, "the signature's signed attributes are not as CMS requires"},
      // Refused by both.
      {"a second message digest", Sign({&p256}, EVP_sha256(), CMS_DETACHED, nullptr, SecondDigest),
       false, "the signature's signed attributes are not as CMS requires"},
      {"half the message digest", Sign({&p256}, EVP_sha256(), CMS_DETACHED, nullptr, HalfDigest),
       false, "the document was changed after it was signed"},
      {"the message digest and a byte more",
       Sign({&p256}, EVP_sha256(), CMS_DETACHED, nullptr, LongerDigest), false,
       "the document was changed after it was signed"},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(OpenSslVerifies(row.der, kContent), row.openssl);
    const SignatureCheck check = Ours(row.der, kContent);
    EXPECT_EQ(check.status, SignatureStatus::kMismatch);
    EXPECT_EQ(check.problem, row.problem);
  }
}

}  // namespace
}  // namespace fm
