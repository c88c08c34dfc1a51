// The hand reading of a signature's CMS against OpenSSL's own CMS verification
// as the reference: signatures of the shapes a report's signature may have get
// the same verdict from both, whatever is changed in them; the shapes it never
// has, and everything that is not DER, are refused in words, where OpenSSL
// would take them too or not. The refused shapes, put into signed reports, are
// the signature fuzzer's seeds, whose oracle is OpenSSL.
#include <gtest/gtest.h>
#include <openssl/cms.h>
#include <openssl/err.h>
#include <openssl/rsa.h>
#include <openssl/x509.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "cms/VerifyCms.h"
#include "platform/Hex.h"
#include "signature/SignReport.h"
#include "signature/VerifySignature.h"
#include "support/RunCommand.h"
#include "support/ScratchDir.h"
#include "support/signing/CertificateMint.h"
#include "support/signing/DerTree.h"
#include "support/signing/SignTestSupport.h"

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
  // Through a buffering filter: given a memory BIO, OpenSSL 3.0's CMS_verify
  // copies it into one of its own, which it leaks when the content cannot be
  // digested (an unknown digest algorithm).
  BioPtr data(BIO_new(BIO_f_buffer()));
  BIO_push(data.get(), BIO_new_mem_buf(content.data(), static_cast<int>(content.size())));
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

using test::DerLeaf;
using test::DerNode;
using test::DerTree;
using test::ParseDer;

DerTree& SignedDataOf(DerTree& cms) { return cms[1][0]; }
DerTree& SignerOf(DerTree& cms) { return SignedDataOf(cms).children.back()[0]; }
constexpr std::size_t kSignedAttributes = 3;
constexpr std::size_t kSignatureValue = 5;

std::vector<unsigned char> OidOf(int nid) {
  const ASN1_OBJECT* oid = OBJ_nid2obj(nid);
  const unsigned char* data = OBJ_get0_data(oid);
  return {data, data + OBJ_length(oid)};
}
std::vector<unsigned char> OidOf(const char* text) {
  OpenSslPtr<ASN1_OBJECT, ASN1_OBJECT_free> oid(OBJ_txt2obj(text, 1));
  const unsigned char* data = OBJ_get0_data(oid.get());
  return {data, data + OBJ_length(oid.get())};
}
DerTree Algorithm(std::vector<unsigned char> oid) {
  return DerNode(0x30, {DerLeaf(0x06, std::move(oid))});
}
DerTree Attribute(std::vector<unsigned char> type, std::vector<DerTree> values) {
  return DerNode(0x30, {DerLeaf(0x06, std::move(type)), DerNode(0x31, std::move(values))});
}
// The signed attribute of type nid.
DerTree& SignedAttribute(DerTree& cms, int nid) {
  for (DerTree& attribute : SignerOf(cms)[kSignedAttributes].children) {
    if (attribute[0].content == OidOf(nid)) return attribute;
  }
  throw std::runtime_error("no such signed attribute");
}
// A signed attribute added in DER's order.
void AddSignedAttribute(DerTree& cms, DerTree attribute) {
  auto& attributes = SignerOf(cms)[kSignedAttributes].children;
  attributes.push_back(std::move(attribute));
  std::sort(attributes.begin(), attributes.end(),
            [](const DerTree& a, const DerTree& b) { return a.Encode() < b.Encode(); });
}
// The first OCTET STRING in tree (depth first).
DerTree* FirstOctetString(DerTree& tree) {
  if (tree.tag == 0x04) return &tree;
  for (DerTree& child : tree.children) {
    if (DerTree* found = FirstOctetString(child)) return found;
  }
  return nullptr;
}

// A revocation list issued by key: well-formed, empty.
DerTree RevocationList(const SigningKey& key) {
  OpenSslPtr<X509_CRL, X509_CRL_free> crl(X509_CRL_new());
  X509_CRL_set_version(crl.get(), X509_CRL_VERSION_2);
  X509_CRL_set_issuer_name(crl.get(), X509_get_subject_name(key.certificate.get()));
  OpenSslPtr<ASN1_TIME, ASN1_TIME_free> update(ASN1_TIME_set(nullptr, kNow - 3600));
  X509_CRL_set1_lastUpdate(crl.get(), update.get());
  X509_CRL_sign(crl.get(), key.key.get(), EVP_sha256());
  unsigned char* der = nullptr;
  const int size = i2d_X509_CRL(crl.get(), &der);
  const std::vector<unsigned char> bytes(der, der + std::max(size, 0));
  OPENSSL_free(der);
  return ParseDer(bytes);
}
void AddRevocationInfo(DerTree& cms, DerTree info) {
  auto& fields = SignedDataOf(cms).children;
  fields.insert(fields.end() - 1, DerNode(0xA1, {std::move(info)}));
}

// A change to a genuine signature by key (this program's own shape), after
// which the signer signs the attributes again when resign says.
struct Change {
  const char* seed;  // the fuzzer's seed file: cms-SEED.pdf
  const char* name;
  std::string key;
  std::function<void(DerTree&)> edit;
  bool resign;
  bool openssl;  // what OpenSSL's verification says
  bool pdfsig;   // whether pdfsig (poppler with NSS) calls it valid
  const char* problem;
};

std::vector<unsigned char> Changed(const std::vector<unsigned char>& der, const Change& change) {
  DerTree cms = ParseDer(der);
  if (change.edit) change.edit(cms);
  if (change.resign) {
    DerTree attributes = SignerOf(cms)[kSignedAttributes];
    attributes.tag = 0x31;
    const auto signed_bytes = attributes.Encode();
    const EVP_PKEY* key = Minted(change.key).key.get();
    EvpMdCtxPtr ctx(EVP_MD_CTX_new());
    std::size_t size = 0;
    EXPECT_EQ(
        EVP_DigestSignInit(ctx.get(), nullptr, EVP_sha256(), nullptr, const_cast<EVP_PKEY*>(key)),
        1);
    EXPECT_EQ(EVP_DigestSign(ctx.get(), nullptr, &size, signed_bytes.data(), signed_bytes.size()),
              1);
    std::vector<unsigned char> value(size);
    EXPECT_EQ(
        EVP_DigestSign(ctx.get(), value.data(), &size, signed_bytes.data(), signed_bytes.size()),
        1);
    value.resize(size);
    SignerOf(cms)[kSignatureValue].content = value;
  }
  return cms.Encode();
}

constexpr const char* kNotDer = "the signature is not well-formed";
constexpr const char* kAttributes = "the signature's signed attributes are not as CMS requires";
constexpr const char* kDigests = "the signature's digest algorithms are not the signer's";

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
      {"P-521, SHA-512", Sign({&Minted("P-521")}, EVP_sha512())},
      {"RSA 3072 bits", Sign({&Minted("RSA-3072")}, EVP_sha256())},
      {"a revocation list carried",
       Changed(MakeCadesSignature(Minted("P-256"), kContent).der,
               {"", "", "P-256",
                [](DerTree& cms) { AddRevocationInfo(cms, RevocationList(Minted("P-384"))); },
                false, true, true, nullptr})},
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

// The parts of a signature's tree: its SignedData, the one signer's
// SignerInfo, and in that the signed attributes and the signature value.
// What a forger changes in a genuine report's signature (nothing it signs),
// and what a signer may sign that is not DER or not for PDF readers.
std::vector<Change> Changes() {
  const auto sha = [](int nid) { return Algorithm(OidOf(nid)); };
  return {
      // Outside what is signed.
      {"digest-algorithms-other", "the digest algorithms name another", "P-256",
       [&](DerTree& cms) { SignedDataOf(cms)[1].children = {sha(NID_sha384)}; }, false, false,
       false, kDigests},
      {"digest-algorithms-empty", "no digest algorithm", "P-256",
       [](DerTree& cms) { SignedDataOf(cms)[1].children.clear(); }, false, false, false, kDigests},
      {"digest-algorithms-unknown", "an unknown digest algorithm beside the signer's", "P-256",
       [](DerTree& cms) { SignedDataOf(cms)[1].children.push_back(Algorithm(OidOf("1.2.3.4"))); },
       false, false, true, kDigests},
      {"digest-algorithms-two", "a second digest algorithm", "P-256",
       [&](DerTree& cms) { SignedDataOf(cms)[1].children.push_back(sha(NID_sha512)); }, false, true,
       true, kDigests},
      {"digest-algorithm-parameters", "parameters of the digest algorithm that are not NULL",
       "P-256",
       [](DerTree& cms) {
         SignedDataOf(cms)[1][0].children.push_back(DerLeaf(0x04, {1}));
         SignerOf(cms)[2].children.push_back(DerLeaf(0x04, {1}));
       },
       false, true, true, "the signature's digest algorithm is not supported"},
      {"crl-junk", "junk for revocation lists", "P-256",
       [](DerTree& cms) {
         AddRevocationInfo(cms, DerLeaf(0x04, {'j', 'u', 'n', 'k'}));
       },
       false, false, false, "the signature carries revocation information of another kind"},
      {"crl-broken", "a revocation list that does not decode", "P-256",
       [](DerTree& cms) {
         AddRevocationInfo(cms, DerNode(0x30, {DerLeaf(0x02, {1}), DerLeaf(0x05, {})}));
       },
       false, false, false, "the signature's revocation lists are not well-formed"},
      {"certificate-other-kind", "junk for an attribute certificate", "P-256",
       [](DerTree& cms) {
         SignedDataOf(cms)[3].children.push_back(DerLeaf(0x82, {1, 2, 3}));
       },
       false, false, true, "the signature carries a certificate of another kind"},
      {"unsigned-attributes-junk", "junk for unsigned attributes", "P-256",
       [](DerTree& cms) { SignerOf(cms).children.back().children = {DerLeaf(0x04, {0})}; }, false,
       false, false, "the signature's unsigned attributes are not as CMS requires"},
      {"long-length-outside", "a length longer than DER's, outside what is signed", "P-256",
       [](DerTree& cms) { SignedDataOf(cms).padded_length = 1; }, false, true, true, kNotDer},
      {"signer-version", "a signer's version that does not fit its identifier", "P-256",
       [](DerTree& cms) { SignerOf(cms)[0].content = {3}; }, false, true, true,
       "the signature is not a CMS signature"},
      // Signed so.
      {"signed-long-length", "a signed attribute's length longer than DER's", "P-256",
       [](DerTree& cms) { SignedAttribute(cms, NID_pkcs9_messageDigest).padded_length = 1; }, true,
       false, false, kNotDer},
      {"signed-padded-oid", "a signed attribute's type padded with 0x80", "P-256",
       [](DerTree& cms) {
         AddSignedAttribute(cms, Attribute({0x2A, 0x80, 0x03}, {DerLeaf(0x04, {0})}));
       },
       true, false, true, kNotDer},
      {"signed-boolean", "a signed BOOLEAN true that is not 0xFF", "P-256",
       [](DerTree& cms) {
         AddSignedAttribute(cms, Attribute(OidOf("2.25.1001"), {DerLeaf(0x01, {0x01})}));
       },
       true, true, true, kNotDer},
      {"signed-values-unsorted", "a signed attribute's values out of DER's order", "P-256",
       [](DerTree& cms) {
         AddSignedAttribute(
             cms, Attribute(OidOf("2.25.1002"), {DerLeaf(0x04, {2}), DerLeaf(0x04, {1})}));
       },
       true, false, true, kAttributes},
      {"signed-attributes-unsorted", "signed attributes out of DER's order", "P-256",
       [](DerTree& cms) {
         auto& attributes = SignerOf(cms)[kSignedAttributes].children;
         std::reverse(attributes.begin(), attributes.end());
       },
       true, true, true, kAttributes},
      {"signed-ess-other-certificate", "a signing certificate attribute naming another", "P-256",
       [](DerTree& cms) {
         FirstOctetString(SignedAttribute(cms, NID_id_smime_aa_signingCertificateV2))->content[0] ^=
             1;
       },
       true, true, true, "the signature's signing certificate attribute names another certificate"},
      // Keys PDF readers do not verify.
      {"key-secp256k1", "a secp256k1 key", "secp256k1", nullptr, false, true, false,
       "the signer's key is not one PDF readers verify (EC secp256k1; RSA or ECDSA on P-256, "
       "P-384 or P-521 is needed)"},
      {"key-p224", "a P-224 key", "P-224", nullptr, false, true, false,
       "the signer's key is not one PDF readers verify (EC secp224r1; RSA or ECDSA on P-256, "
       "P-384 or P-521 is needed)"},
  };
}

TEST(VerifyCmsTest, ChangedSignaturesAreRefusedWhereverOpenSslRefusesThem) {
  for (const Change& change : Changes()) {
    SCOPED_TRACE(change.name);
    const auto der = Changed(MakeCadesSignature(Minted(change.key), kContent).der, change);
    EXPECT_EQ(OpenSslVerifies(der, kContent), change.openssl);
    const SignatureCheck check = Ours(der, kContent);
    EXPECT_EQ(check.status, SignatureStatus::kMismatch);
    EXPECT_EQ(check.problem, change.problem);
  }
}

// The signature fuzzer starts from each change made to a signed report: on
// every seed its oracle (OpenSSL), pdfsig and the check give the table's
// verdicts.
// FROSTMARK_WRITE_SIGNATURE_SEEDS=1 writes the seeds anew (new keys each time).
TEST(VerifyCmsTest, TheSignatureFuzzerIsSeededWithEachChange) {
  const std::filesystem::path corpus = std::filesystem::path(FROSTMARK_TEST_DATA) / ".." / ".." /
                                       "fuzz" / "corpus" / "signature_fuzz";
  const bool write = std::getenv("FROSTMARK_WRITE_SIGNATURE_SEEDS") != nullptr;
  const auto sealed = write ? test::MakeSealedReport() : std::vector<unsigned char>{};
  const TrustStore trust(TrustSettings{}, kNow);
#if !defined(_WIN32)
  test::ScratchDir scratch;
  const std::string nss = (scratch / "nss").string();
  std::filesystem::create_directory(nss);
  ASSERT_EQ(test::RunCommand("certutil -N -d sql:" + nss + " --empty-password").status, 0);
#endif
  for (const Change& change : Changes()) {
    SCOPED_TRACE(change.name);
    const auto file = corpus / (std::string("cms-") + change.seed + ".pdf");
    if (write) {
      const auto bytes = SignSealedReport(sealed, Minted(change.key), kNow - 3600);
      const auto parts = test::ExtractSignature(bytes);
      std::string text = test::Text(bytes);
      const std::size_t at = text.find(HexBytesUpper(parts.der));
      const std::size_t end = text.find('>', at);
      std::string hex = HexBytesUpper(Changed(parts.der, change));
      ASSERT_LE(hex.size(), end - at);
      hex.resize(end - at, '0');
      text.replace(at, hex.size(), hex);
      std::ofstream(file, std::ios::binary) << text;
    }
    std::ifstream in(file, std::ios::binary);
    ASSERT_TRUE(in) << file;
    const std::string bytes{std::istreambuf_iterator<char>(in), {}};
    const auto parts = test::ExtractSignature(test::Bytes(bytes));
    EXPECT_EQ(OpenSslVerifies(parts.der, parts.content), change.openssl);
    const SignatureCheck check = CheckSignatureBytes(bytes, trust);
    EXPECT_EQ(check.status, SignatureStatus::kMismatch);
    EXPECT_EQ(check.problem, change.problem);
#if !defined(_WIN32)
    // pdfsig, a Linux program, with an empty NSS database of its own (it
    // crashes on some of the seeds: that is no verdict of "valid" either).
    const std::string pdfsig =
        test::RunCommand("pdfsig -nssdir sql:" + nss + " '" + file.string() + "' 2>&1").out;
    EXPECT_EQ(pdfsig.find("Signature Validation: Signature is Valid.") != std::string::npos,
              change.pdfsig)
        << pdfsig;
#endif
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
