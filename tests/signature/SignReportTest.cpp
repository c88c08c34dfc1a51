// A signed report as every outside checker sees it, and as the seal's unchanged
// validation sees it; a change re-sealed by a forger is caught by the signature.
#include <gtest/gtest.h>

#include <cstring>

#include "check/CheckReport.h"
#include "identity/SigningIdentity.h"
#include "seal/Seal.h"
#include "seal/Validate.h"
#include "signature/SignReport.h"
#include "support/RunCommand.h"
#include "support/ScratchDir.h"
#include "support/signing/CertificateMint.h"
#include "support/signing/SignTestSupport.h"

namespace fm {
namespace {

using test::RunCommand;

bool Contains(const std::string& text, const std::string& what) {
  return text.find(what) != std::string::npos;
}

class SignReportTest : public test::SignedReportSuite {
 protected:
  // pdfsig's account of the file, with the test certificate trusted or not.
  std::string PdfSig(const std::string& path, bool trusted) {
    return PdfSigTrusting(path, trusted ? Pem() : std::vector<unsigned char>{},
                          trusted ? "nss-trusted" : "nss-empty");
  }
  // The same with cert (PEM; none if empty) trusted as the user guide tells auditors,
  // in the NSS database named db. pdfsig must have run and read a signature.
  std::string PdfSigTrusting(const std::string& path, const std::vector<unsigned char>& cert,
                             const std::string& name) {
    const std::string db = (scratch / name).string();
    if (!std::filesystem::exists(db)) {
      std::filesystem::create_directory(db);
      EXPECT_EQ(RunCommand("certutil -N -d sql:" + db + " --empty-password").status, 0);
      if (!cert.empty()) {
        const std::string file = scratch.Write(name + ".pem", cert);
        EXPECT_EQ(RunCommand("certutil -A -d sql:" + db + " -n signer -t CT,C,C -i " + file).status,
                  0);
      }
    }
    // pdfsig ends with 0 once it has read the signatures, whatever it thinks of
    // them; its verdict is in the text.
    const auto result = RunCommand("pdfsig -nssdir sql:" + db + " " + path);
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_NE(result.out.find("Signature #1:"), std::string::npos) << result.out << result.err;
    return result.out;
  }

  static std::vector<unsigned char> Pem() {
    const std::string pem = CertificatePem(test::TestSigner().certificate.get());
    return {pem.begin(), pem.end()};
  }

  test::ScratchDir scratch;
};

// The document before the signature is the sealed report but for the seal's
// value, and the seal holds over the whole file, checked as it always was.
TEST_F(SignReportTest, TheDocumentBeforeTheSignatureKeepsAllButItsSealAndTheSealHolds) {
  ASSERT_GT(signed_->size(), sealed_->size());
  const std::string before(sealed_->begin(), sealed_->end());
  const std::string after(signed_->begin(), signed_->begin() + sealed_->size());
  const std::size_t seal = before.find(std::string(kSealKey));
  ASSERT_NE(seal, std::string::npos);
  EXPECT_EQ(after.substr(0, seal), before.substr(0, seal));
  EXPECT_EQ(after.substr(seal + kSealLength), before.substr(seal + kSealLength));
  EXPECT_NE(after.substr(seal, kSealLength), before.substr(seal, kSealLength));
  EXPECT_TRUE(ValidateReportBytes(signed_->data(), signed_->size()));
  const std::string path = scratch.Write("signed.pdf", *signed_);
  EXPECT_EQ(CheckReportFile(path), ValidationReason::kValid);
}

// Cut back to any revision it holds (head -c N), a signed report is invalid:
// only the whole file validates, so a signed report cannot pass for one never
// signed.
TEST_F(SignReportTest, NoRevisionOfASignedReportButTheWholeValidates) {
  const std::string text(signed_->begin(), signed_->end());
  std::vector<std::size_t> ends;  // after each %%EOF and its line end
  for (std::size_t at = text.find("%%EOF"); at != std::string::npos;
       at = text.find("%%EOF", at + 1)) {
    std::size_t end = at + 5;
    while (end < text.size() && (text[end] == '\r' || text[end] == '\n')) ++end;
    ends.push_back(end);
  }
  ASSERT_GE(ends.size(), 2u);
  EXPECT_EQ(ends.back(), text.size());
  EXPECT_EQ(ends.front(), sealed_->size());
  for (const std::size_t end : ends) {
    SCOPED_TRACE(end);
    // Without its line end too, as a careless cut makes it.
    for (const std::size_t cut : {end, text.rfind("%%EOF", end) + 5}) {
      const std::string path = scratch.Write("cut.pdf", {signed_->begin(), signed_->begin() + cut});
      EXPECT_EQ(CheckReportFile(path),
                cut == text.size() ? ValidationReason::kValid : ValidationReason::kSealMismatch);
    }
  }
}

// A signed report the previous version made (its seal that of its first
// revision) still validates, signed, and trusted through its issuer.
TEST(SignReportFixture, ASignedReportOfThePreviousVersionStillValidates) {
  const std::string data = FROSTMARK_TEST_DATA "/signed/";
  EXPECT_EQ(CheckReportFile(data + "signed-1.0.129.pdf"), ValidationReason::kValid);
  const TrustStore trust(TrustSettings{{data + "signed-1.0.129-issuer.pem"}, {}, false},
                         1799100000);  // a day after it was signed
  const ReportCheck check = CheckReport(data + "signed-1.0.129.pdf", {{}, true}, trust);
  EXPECT_TRUE(check.valid) << check.reason;
  ASSERT_TRUE(check.signature);
  EXPECT_EQ(check.signature->status, SignatureStatus::kSigned);
  EXPECT_TRUE(check.signature->trusted) << check.signature->problem;
  EXPECT_TRUE(check.info.simulated);  // made with --simulate, by the Subject
}

TEST_F(SignReportTest, PdfSigQpdfAndOpensslAgree) {
  NEEDS_PROGRAMS("pdfsig", "certutil", "qpdf", "openssl");
  const std::string path = scratch.Write("signed.pdf", *signed_);
  const std::string untrusted = PdfSig(path, false);
  EXPECT_TRUE(Contains(untrusted, "Signature is Valid")) << untrusted;
  EXPECT_TRUE(Contains(untrusted, "Total document signed")) << untrusted;
  EXPECT_TRUE(Contains(untrusted, "ETSI.CAdES.detached")) << untrusted;
  EXPECT_FALSE(Contains(untrusted, "Certificate is Trusted")) << untrusted;
  const std::string trusted = PdfSig(path, true);
  EXPECT_TRUE(Contains(trusted, "Signature is Valid")) << trusted;
  EXPECT_TRUE(Contains(trusted, "Certificate is Trusted")) << trusted;

  const auto qpdf = RunCommand("qpdf --check " + path);
  EXPECT_EQ(qpdf.status, 0) << qpdf.out << qpdf.err;
  EXPECT_TRUE(Contains(qpdf.out, "No syntax or stream encoding errors")) << qpdf.out;

  const test::SignedParts parts = test::ExtractSignature(*signed_);
  const std::string der = scratch.Write("sig.der", parts.der);
  const std::string content =
      scratch.Write("content.bin", {parts.content.begin(), parts.content.end()});
  const std::string cert = scratch.Write("cert.pem", Pem());
  const auto cms = RunCommand("openssl cms -verify -binary -inform DER -in " + der + " -content " +
                              content + " -CAfile " + cert + " -purpose any -out /dev/null");
  EXPECT_EQ(cms.status, 0) << cms.err;
  EXPECT_TRUE(Contains(cms.err, "Verification successful")) << cms.err;

  // The CAdES attributes: signing-certificate-v2, no signing time; our own
  // unsigned attribute after the signature.
  const auto dump = RunCommand("openssl cms -cmsout -print -inform DER -in " + der);
  EXPECT_TRUE(Contains(dump.out, "id-smime-aa-signingCertificateV2")) << dump.out;
  EXPECT_FALSE(Contains(dump.out, "signingTime")) << dump.out;
  EXPECT_TRUE(Contains(dump.out, "2.25.190467839075894936930401308470792258025")) << dump.out;
}

TEST_F(SignReportTest, AChangeResealedByAForgerKeepsTheSealButBreaksTheSignature) {
  NEEDS_PROGRAMS("pdfsig", "certutil");
  const auto forged = test::ForgeAndReseal(*signed_);
  EXPECT_TRUE(ValidateReportBytes(forged.data(), forged.size()));
  const std::string path = scratch.Write("forged.pdf", forged);
  const std::string pdfsig = PdfSig(path, true);
  EXPECT_FALSE(Contains(pdfsig, "Signature is Valid")) << pdfsig;
  EXPECT_TRUE(Contains(pdfsig, "Signature Validation: Digest Mismatch")) << pdfsig;
}

// Who pdfsig trusts, once the certificate the user guide names is added: the one-time
// issuer bound to its signer's name, and an old self-signed identity; and the
// certificates it refuses, as this program does.
TEST_F(SignReportTest, PdfSigTrustsWhatAuditorsAreToldToTrust) {
  NEEDS_PROGRAMS("pdfsig", "certutil");
  constexpr std::time_t kNow = 1797000000;
  constexpr std::time_t kYear = 365 * 86400;
  const char* name = "CN=Cold room 4,O=Example Logistics";
  const SigningKey issuer = test::MintCertificate(
      {"CN=Cold room 4 issuer,O=Example Logistics", kNow - kYear, kNow + 20 * kYear, true, name});
  const SigningKey bound =
      test::MintCertificate({name, kNow - kYear, kNow + 20 * kYear, false, "", &issuer});
  const SigningKey expired = CreateSelfSignedKey("CN=Old,O=Example Logistics", 30,
                                                 SigningKeyKind::kEcdsaP256, kNow - 2 * kYear);
  const struct {
    const char* name;
    const SigningKey& signer;
    const SigningKey& trusted;
    const char* certificate;
  } cases[] = {
      {"bound", bound, issuer, "Certificate is Trusted"},
      {"legacy", test::TestSigner(), test::TestSigner(), "Certificate is Trusted"},
      {"expired", expired, expired, "Certificate has Expired"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = scratch.Write(std::string(c.name) + ".pdf",
                                           SignSealedReport(*sealed_, c.signer, kNow + 60));
    const std::string pem = CertificatePem(c.trusted.certificate.get());
    const std::string pdfsig =
        PdfSigTrusting(path, {pem.begin(), pem.end()}, std::string("nss-") + c.name);
    EXPECT_TRUE(Contains(pdfsig, "Signature Validation: Signature is Valid")) << pdfsig;
    EXPECT_TRUE(Contains(pdfsig, std::string("Certificate Validation: ") + c.certificate))
        << pdfsig;
  }
}

TEST_F(SignReportTest, RsaSignaturesAndRepeatedSigningTimesWork) {
  NEEDS_PROGRAMS("pdfsig");
  const SigningKey rsa = CreateSelfSignedKey("CN=Depot,O=Frostmark Test,C=DE", 10,
                                             SigningKeyKind::kRsa3072, 1797000000);
  for (std::time_t when : {std::time_t{0}, std::time_t{1797000000}, std::time_t{4102444800}}) {
    const auto bytes = SignSealedReport(*sealed_, rsa, when);
    EXPECT_TRUE(ValidateReportBytes(bytes.data(), bytes.size())) << when;
  }
  const std::string path = scratch.Write("rsa.pdf", SignSealedReport(*sealed_, rsa, 1797000000));
  const std::string pdfsig = RunCommand("pdfsig " + path).out;
  EXPECT_TRUE(Contains(pdfsig, "Signature is Valid")) << pdfsig;
  EXPECT_TRUE(Contains(pdfsig, "Signing Time: Dec 11 2026 14:40:00")) << pdfsig;
}

TEST_F(SignReportTest, AReportWithoutAValidSealIsNotSigned) {
  auto broken = *sealed_;
  broken[broken.size() / 2] ^= 0x01;
  EXPECT_THROW(SignSealedReport(broken, test::TestSigner(), 0), SigningError);
  EXPECT_THROW(SignSealedReport(*signed_, test::TestSigner(), 0), SigningError);
}

}  // namespace
}  // namespace fm
