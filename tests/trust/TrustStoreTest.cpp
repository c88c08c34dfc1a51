// Who a signature is trusted for: an anchor vouches for itself, an issuer bound
// to names only within them, the system's CAs only when asked; certificates
// are judged at the time of validation, never at the time the signer claims.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "identity/SigningIdentity.h"
#include "platform/DataFolders.h"
#include "signature/SignReport.h"
#include "signature/VerifySignature.h"
#include "support/ScratchDir.h"
#include "support/signing/CertificateMint.h"
#include "support/signing/SignTestSupport.h"

namespace fm {
namespace {

constexpr std::time_t kNow = 1797100000;  // the time of validation: 2026-12-12
constexpr std::time_t kYear = 365 * 86400;
constexpr const char* kSomeoneElse =
    "a trusted certificate has this subject, but the signature is made with another key";

class TrustStoreTest : public test::SignedReportSuite {
 protected:
  // The report signed by key at when, checked with the given certificates trusted.
  SignatureCheck Check(const SigningKey& key, std::time_t when,
                       const std::vector<const SigningKey*>& trusted, bool system_store = false) {
    TrustSettings settings;
    for (const SigningKey* anchor : trusted) {
      const std::string pem = CertificatePem(anchor->certificate.get());
      settings.files.emplace_back(
          scratch.Write("anchor" + std::to_string(files_++) + ".pem", {pem.begin(), pem.end()}));
    }
    settings.system_store = system_store;
    const TrustStore store(std::move(settings), kNow);
    const auto bytes = SignSealedReport(*sealed_, key, when);
    return CheckSignatureBytes({reinterpret_cast<const char*>(bytes.data()), bytes.size()}, store);
  }

  static SigningKey Legacy(const char* subject) {
    // What signing create made before: a self-signed CA, path length 0.
    return CreateSelfSignedKey(subject, 3650, SigningKeyKind::kEcdsaP256, kNow - kYear);
  }

  test::ScratchDir scratch;
  int files_ = 0;
};

TEST_F(TrustStoreTest, ATrustedCertificateVouchesOnlyForItsOwnName) {
  const SigningKey cold = Legacy("CN=Cold room 3,O=Example Logistics");
  const SigningKey dock = Legacy("CN=Dock 1,O=Other Carrier");
  // The first organisation issues a certificate in the other's name.
  const SigningKey minted = test::MintCertificate(
      {"CN=Dock 1,O=Other Carrier", kNow - kYear, kNow + kYear, false, "", &cold});
  const SignatureCheck own = Check(dock, kNow - 60, {&cold, &dock});
  EXPECT_TRUE(own.trusted) << own.problem;
  EXPECT_EQ(own.anchor, "CN=Dock 1, O=Other Carrier");
  EXPECT_NE(own.anchor_source.find("anchor1.pem"), std::string::npos) << own.anchor_source;
  EXPECT_EQ(StateOf(own), SignatureState::kTrusted);

  const SignatureCheck forged = Check(minted, kNow - 60, {&cold, &dock});
  EXPECT_EQ(forged.status, SignatureStatus::kSigned);
  EXPECT_FALSE(forged.trusted);
  EXPECT_EQ(forged.problem, kSomeoneElse);
  EXPECT_EQ(StateOf(forged), SignatureState::kNotTrusted);
  // Also with only the issuing organisation trusted.
  EXPECT_FALSE(Check(minted, kNow - 60, {&cold}).trusted);

  // A plain end-entity certificate trusts itself and nothing it signed.
  const SigningKey plain =
      test::MintCertificate({"CN=Scale 2,O=Example Logistics", kNow - kYear, kNow + kYear});
  EXPECT_TRUE(Check(plain, kNow - 60, {&plain}).trusted);
  const SigningKey under_plain = test::MintCertificate(
      {"CN=Scale 3,O=Example Logistics", kNow - kYear, kNow + kYear, false, "", &plain});
  EXPECT_FALSE(Check(under_plain, kNow - 60, {&plain}).trusted);
}

// A run's store keeps what it judged of each signer's certificates: reports of
// different signers, in any order and again, are each judged as on their own.
TEST_F(TrustStoreTest, OneStoreJudgesEachSignerOnItsOwn) {
  const SigningKey cold = Legacy("CN=Cold room 3,O=Example Logistics");
  const SigningKey other_key = Legacy("CN=Cold room 3,O=Example Logistics");
  const SigningKey stranger = Legacy("CN=Stranger");
  const std::string pem = CertificatePem(cold.certificate.get());
  TrustSettings settings;
  settings.files.emplace_back(scratch.Write("cold.pem", {pem.begin(), pem.end()}));
  const TrustStore store(std::move(settings), kNow);
  auto check = [&](const SigningKey& key) {
    const auto bytes = SignSealedReport(*sealed_, key, kNow - 60);
    return CheckSignatureBytes({reinterpret_cast<const char*>(bytes.data()), bytes.size()}, store);
  };
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    EXPECT_TRUE(check(cold).trusted);
    const SignatureCheck lookalike = check(other_key);
    EXPECT_FALSE(lookalike.trusted);
    EXPECT_EQ(lookalike.problem, kSomeoneElse);
    EXPECT_FALSE(check(stranger).trusted);
    EXPECT_TRUE(check(cold).trusted);
  }
}

// A file in a trust folder that holds no certificate is named where the
// verdict says why the signer is not trusted.
TEST_F(TrustStoreTest, AnUnreadableTrustFileIsNamed) {
  const SigningKey cold = Legacy("CN=Cold room 3,O=Example Logistics");
  const std::string folder = (scratch / "trusted").string();
  MakePrivateFolder(folder);
  const std::string broken = (std::filesystem::path(folder) / "issuer.pem").string();
  scratch.Write("trusted/issuer.pem", {'n', 'o', 'n', 'e'});
  std::filesystem::permissions(
      broken, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  const TrustStore store(TrustSettings{{}, {TrustFolder{folder, DataUse::kUserTrust}}, false},
                         kNow);
  const auto bytes = SignSealedReport(*sealed_, cold, kNow - 60);
  const SignatureCheck check =
      CheckSignatureBytes({reinterpret_cast<const char*>(bytes.data()), bytes.size()}, store);
  EXPECT_FALSE(check.trusted);
  EXPECT_NE(check.problem.find("; not used: " + broken + " holds no certificate"),
            std::string::npos)
      << check.problem;
}

TEST_F(TrustStoreTest, AnIssuerBoundToANameTrustsWithinItOnly) {
  const char* name = "CN=Cold room 4,O=Example Logistics";
  const SigningKey issuer = test::MintCertificate(
      {"CN=Cold room 4 issuer,O=Example Logistics", kNow - kYear, kNow + kYear, true, name});
  const SigningKey signer =
      test::MintCertificate({name, kNow - kYear, kNow + kYear, false, "", &issuer});
  const SignatureCheck trusted = Check(signer, kNow - 60, {&issuer});
  EXPECT_TRUE(trusted.trusted) << trusted.problem;
  EXPECT_EQ(trusted.anchor, "CN=Cold room 4 issuer, O=Example Logistics");

  // Outside the name: refused by the constraint, and said in plain words when
  // the name is one a trusted certificate stands for.
  const SigningKey dock = Legacy("CN=Dock 1,O=Other Carrier");
  const SigningKey outside = test::MintCertificate(
      {"CN=Dock 1,O=Other Carrier", kNow - kYear, kNow + kYear, false, "", &issuer});
  const SignatureCheck alone = Check(outside, kNow - 60, {&issuer});
  EXPECT_FALSE(alone.trusted);
  EXPECT_EQ(alone.problem, "the signer's name is outside the names its issuer may vouch for");
  EXPECT_EQ(alone.trust_problem, TrustProblem::kOutsideNames);
  EXPECT_EQ(alone.detail, "permitted subtree violation");  // OpenSSL's words, kept aside
  EXPECT_EQ(Check(outside, kNow - 60, {&issuer, &dock}).problem, kSomeoneElse);

  // A key that claims the bound name without the issuer's signature.
  const SigningKey claimant = test::MintCertificate({name, kNow - kYear, kNow + kYear, true, name});
  EXPECT_EQ(Check(claimant, kNow - 60, {&issuer}).problem, kSomeoneElse);
}

TEST_F(TrustStoreTest, CertificatesAreJudgedAtTheTimeOfValidation) {
  const SigningKey expired =
      test::MintCertificate({"CN=Old,O=Example", kNow - 2 * kYear, kNow - kYear});
  const SigningKey future =
      test::MintCertificate({"CN=Early,O=Example", kNow + kYear, kNow + 2 * kYear});
  const SigningKey current = Legacy("CN=Now,O=Example");
  const struct {
    const char* name;
    const SigningKey& key;
    std::time_t when;  // the signing time the signature states
    const char* problem;
  } cases[] = {
      // Signed while it was valid: trusted at the signature's time, not now.
      {"expired key", expired, kNow - kYear - kYear / 2,
       "a certificate of the signer has expired (judged at a trusted timestamp's time, or else "
       "now)"},
      {"key valid only later, claimed now", future, kNow - 60,
       "a certificate of the signer is not yet valid (judged at a trusted timestamp's time, or "
       "else now)"},
      {"signing time ahead", current, kNow + 3600, "the signing time is in the future"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const SignatureCheck check = Check(c.key, c.when, {&c.key});
    EXPECT_EQ(check.status, SignatureStatus::kSigned);
    EXPECT_FALSE(check.trusted);
    EXPECT_EQ(check.problem, c.problem);
  }
  EXPECT_TRUE(Check(current, kNow, {&current}).trusted);
}

// (Curves weaker than P-256 are not among those PDF readers verify: such a
// signature is broken, not weak; tests/cms/VerifyCmsTest.cpp.)
TEST_F(TrustStoreTest, WeakKeysAreNamed) {
  const SigningKey weak = test::MintCertificate(
      {"CN=Weak,O=Example", kNow - kYear, kNow + kYear, false, "", nullptr, "RSA-1024"});
  const SignatureCheck check = Check(weak, kNow - 60, {&weak});
  EXPECT_EQ(check.status, SignatureStatus::kSigned);
  EXPECT_FALSE(check.trusted);
  EXPECT_EQ(check.problem,
            "the signer's key is weak (RSA 1024 bits; at least RSA 2048 bits or "
            "P-256 is needed)");
  const SigningKey strong = test::MintCertificate(
      {"CN=Strong,O=Example", kNow - kYear, kNow + kYear, false, "", nullptr, "RSA-2048"});
  EXPECT_TRUE(Check(strong, kNow - 60, {&strong}).trusted);
}

#if !defined(_WIN32)
// The system's store counts only when asked for; a stand-in bundle takes its
// place through OpenSSL's own variables (Windows' store is crypt32's Trusted
// Root store instead).
TEST_F(TrustStoreTest, TheSystemStoreOnlyOnRequest) {
  const SigningKey root = test::MintCertificate(
      {"CN=Stand-in Root CA,O=Nowhere", kNow - kYear, kNow + 5 * kYear, true});
  const SigningKey signer = test::MintCertificate(
      {"CN=Mail user,O=Anywhere", kNow - kYear, kNow + kYear, false, "", &root});
  const std::string pem = CertificatePem(root.certificate.get());
  const std::string bundle = scratch.Write("bundle.pem", {pem.begin(), pem.end()});
  ::setenv("SSL_CERT_FILE", bundle.c_str(), 1);
  ::setenv("SSL_CERT_DIR", scratch.path().c_str(), 1);
  const SigningKey other = Legacy("CN=Cold room 3,O=Example Logistics");
  EXPECT_FALSE(Check(signer, kNow - 60, {&other}).trusted);
  EXPECT_FALSE(Check(signer, kNow - 60, {}).trusted);
  const SignatureCheck asked = Check(signer, kNow - 60, {}, true);
  EXPECT_TRUE(asked.trusted) << asked.problem;
  EXPECT_EQ(asked.anchor, "CN=Stand-in Root CA, O=Nowhere");
  EXPECT_EQ(asked.anchor_source, "the system's certificate store");
  ::unsetenv("SSL_CERT_FILE");
  ::unsetenv("SSL_CERT_DIR");
}
#endif

}  // namespace
}  // namespace fm
