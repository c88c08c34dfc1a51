// Timestamps through the real frostmark-cli against the test's own TSA on
// 127.0.0.1: the identity's TSA URL, reports signed with a token the outside
// checker (openssl ts -verify) accepts for the signature value, pdfsig still
// content, and a TSA that does not answer costing nothing but the timestamp.
#include <gtest/gtest.h>
#include <openssl/cms.h>

#include <filesystem>
#include <fstream>

#include "../sign/SignTestSupport.h"
#include "platform/Hex.h"
#include "sign/OpenSsl.h"
#include "support/RunCommand.h"
#include "support/ScratchDir.h"
#include "support/TestTsa.h"

namespace {

namespace fs = std::filesystem;
using fm::test::CommandResult;
using fm::test::Quoted;
using fm::test::RunCommand;

// The signature-time-stamp token of a signed report's signature, and the
// SHA-256 of the signature value it should be over (hex); empty when the
// signature carries none.
struct TokenOf {
  std::vector<unsigned char> token;
  std::string value_sha256;
};
TokenOf ExtractToken(const std::vector<unsigned char>& report) {
  const auto parts = fm::test::ExtractSignature(report);
  const unsigned char* p = parts.der.data();
  fm::CmsPtr cms(d2i_CMS_ContentInfo(nullptr, &p, static_cast<long>(parts.der.size())));
  if (!cms) return {};
  CMS_SignerInfo* si = sk_CMS_SignerInfo_value(CMS_get0_SignerInfos(cms.get()), 0);
  TokenOf found;
  const ASN1_OCTET_STRING* value = CMS_SignerInfo_get0_signature(si);
  unsigned char digest[32];
  EVP_Digest(ASN1_STRING_get0_data(value), static_cast<std::size_t>(ASN1_STRING_length(value)),
             digest, nullptr, EVP_sha256(), nullptr);
  found.value_sha256 = fm::HexBytesUpper(std::vector<unsigned char>(digest, digest + 32));
  const int at = CMS_unsigned_get_attr_by_NID(si, NID_id_smime_aa_timeStampToken, -1);
  if (at < 0) return found;
  const ASN1_TYPE* type = X509_ATTRIBUTE_get0_type(CMS_unsigned_get_attr(si, at), 0);
  if (type == nullptr || type->type != V_ASN1_SEQUENCE) return found;
  const ASN1_STRING* token = type->value.sequence;
  found.token.assign(ASN1_STRING_get0_data(token),
                     ASN1_STRING_get0_data(token) + ASN1_STRING_length(token));
  return found;
}

class TimestampCliTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { tsa_ = new fm::test::TestTsa(); }
  static void TearDownTestSuite() {
    delete tsa_;
    tsa_ = nullptr;
  }

  // frostmark-cli in the scratch folder with its own data folder; with a
  // clock (faketime's form, "2029-01-10 12:00:00"), run at that time.
  CommandResult Cli(const std::string& args, const std::string& clock = {}) {
    return RunCommand("cd " + Quoted(scratch.path().string()) +
                      " && XDG_DATA_HOME=" + Quoted((scratch / "data").string()) + " " +
                      (clock.empty() ? "" : "faketime " + Quoted(clock) + " ") +
                      "'" FROSTMARK_CLI "' " + args);
  }
  std::vector<unsigned char> Read(const std::string& name) {
    std::ifstream in(scratch / name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  // A one-day identity asking the test TSA at path; its issuer in issuer.pem.
  void CreateIdentity(const std::string& path = "/") {
    const CommandResult created =
        Cli("signing create --subject 'CN=Cold room 3,O=Example' "
            "--days 1 --timestamp-url " +
            Quoted(tsa_->Url(path)));
    ASSERT_EQ(created.status, 0) << created.err;
    ASSERT_EQ(Cli("signing export-certificate > issuer.pem").status, 0);
  }

  static fm::test::TestTsa* tsa_;
  fm::test::ScratchDir scratch;
};
fm::test::TestTsa* TimestampCliTest::tsa_ = nullptr;

TEST_F(TimestampCliTest, TheIdentityKeepsItsTsaUrlAndShowsIt) {
  CreateIdentity();
  const CommandResult shown = Cli("signing show");
  EXPECT_NE(shown.out.find("\nTime-stamping authority: " + tsa_->Url("/") + "\n"),
            std::string::npos)
      << shown.out;
  // Kept beside the identity, readable by the user alone.
  const auto url_file = scratch / "data" / "frostmark" / "signing" / "timestamp-url";
  ASSERT_TRUE(fs::exists(url_file));
  EXPECT_EQ(fs::status(url_file).permissions() & (fs::perms::group_all | fs::perms::others_all),
            fs::perms::none);

  ASSERT_EQ(Cli("signing set --timestamp-url https://tsa.example.com/rfc3161").status, 0);
  EXPECT_NE(
      Cli("signing show").out.find("Time-stamping authority: https://tsa.example.com/rfc3161\n"),
      std::string::npos);
  ASSERT_EQ(Cli("signing set --timestamp-url ''").status, 0);
  EXPECT_NE(Cli("signing show").out.find("Time-stamping authority: none"), std::string::npos);
  EXPECT_FALSE(fs::exists(url_file));
}

TEST_F(TimestampCliTest, UrlsAndActionsThatAreRefused) {
  CreateIdentity();
  const struct {
    const char* args;
    const char* says;
  } kCases[] = {
      {"signing set --timestamp-url ftp://tsa.example.com/", "needs an http:// or https:// URL"},
      {"signing set --timestamp-url 'http://tsa.example.com/a b'", "needs an http:// or https://"},
      {"signing set --timestamp-url file:///etc/passwd", "needs an http:// or https:// URL"},
      {"signing set", "--timestamp-url is required"},
      {"signing show --timestamp-url http://127.0.0.1/",
       "--timestamp-url is for create, import or set"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.args);
    const CommandResult refused = Cli(c.args);
    EXPECT_EQ(refused.status, 64);
    EXPECT_NE(refused.err.find(c.says), std::string::npos) << refused.err;
  }
  // Nothing changed.
  EXPECT_NE(Cli("signing show").out.find("Time-stamping authority: " + tsa_->Url("/")),
            std::string::npos);
}

TEST_F(TimestampCliTest, AReportCarriesATokenOverItsSignatureValue) {
  CreateIdentity();
  const CommandResult made = Cli("report --simulate builtin -o r.pdf");
  ASSERT_EQ(made.status, 0) << made.err;
  EXPECT_EQ(made.err, "");
  const auto report = Read("r.pdf");
  const TokenOf token = ExtractToken(report);
  ASSERT_FALSE(token.token.empty());

  // The outside checker: the token verifies for the signature value's digest
  // and chains to the TSA's root.
  const std::string file = scratch.Write("token.der", token.token);
  const CommandResult verified =
      RunCommand("openssl ts -verify -token_in -in " + Quoted(file) + " -digest " +
                 token.value_sha256 + " -CAfile " + Quoted(tsa_->RootCertificate()) + " 2>&1");
  EXPECT_NE(verified.out.find("Verification: OK"), std::string::npos) << verified.out;

  // The seal holds and pdfsig still finds the signature valid and whole.
  EXPECT_EQ(Cli("validate r.pdf").status, 0);
  const std::string pdfsig = RunCommand("pdfsig " + Quoted((scratch / "r.pdf").string())).out;
  EXPECT_NE(pdfsig.find("Signature is Valid"), std::string::npos) << pdfsig;
  EXPECT_NE(pdfsig.find("Total document signed"), std::string::npos) << pdfsig;
}

TEST_F(TimestampCliTest, ATsaThatDoesNotAnswerCostsOnlyTheTimestamp) {
  const struct {
    std::string path;
    const char* why;
  } kCases[] = {
      {"unreachable", "cannot be reached"},
      {"/status/503", "HTTP status 503"},
      {"/garbage", "not a time-stamp response"},
      {"/no-usage", "not for time-stamping"},
  };
  ASSERT_EQ(Cli("signing create --subject 'CN=Cold room 3,O=Example' --days 1").status, 0);
  ASSERT_EQ(Cli("signing export-certificate > issuer.pem").status, 0);
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.path);
    const std::string url =
        c.path == "unreachable" ? fm::test::TestTsa::UnreachableUrl() : tsa_->Url(c.path);
    ASSERT_EQ(Cli("signing set --timestamp-url " + Quoted(url)).status, 0);
    for (const char* language : {"en", "ru"}) {
      fs::remove(scratch / "r.pdf");
      const CommandResult made =
          Cli(std::string("report --simulate builtin --language ") + language + " -o r.pdf");
      // Saved, signed, sealed: status 0, and the person told on stderr.
      EXPECT_EQ(made.status, 0) << made.err;
      EXPECT_EQ(made.out, "r.pdf\n");
      EXPECT_NE(made.err.find(c.why), std::string::npos) << made.err;
      EXPECT_NE(
          made.err.find(std::string(language) == "en" ? "The report is signed without a timestamp"
                                                      : "Отчет подписан без метки времени"),
          std::string::npos)
          << made.err;
      EXPECT_NE(made.err.find("frostmark-cli timestamp \"r.pdf\""), std::string::npos) << made.err;
      const auto report = Read("r.pdf");
      ASSERT_FALSE(report.empty());
      EXPECT_TRUE(ExtractToken(report).token.empty());
      const CommandResult checked = Cli("validate --require-signature --trust issuer.pem r.pdf");
      EXPECT_EQ(checked.status, 0);
      EXPECT_NE(checked.out.find("r.pdf: Signature trusted\n"), std::string::npos) << checked.out;
    }
  }
}

}  // namespace
