// Timestamps through the real frostmark-cli against the test's own TSA on
// 127.0.0.1: the identity's TSA URL, reports signed with a token the outside
// checker (openssl ts -verify) accepts for the signature value, pdfsig still
// content, and a TSA that does not answer costing nothing but the timestamp.
#include <gtest/gtest.h>
#include <openssl/cms.h>
#include <openssl/ts.h>
#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <regex>

#include "VirtualIndicator.h"
#include "crypto/OpenSsl.h"
#include "identity/SigningIdentity.h"
#include "platform/Hex.h"
#include "platform/HttpPost.h"
#include "seal/Validate.h"
#include "signature/LongTermUpdate.h"
#include "signature/SignReport.h"
#include "support/RunCommand.h"
#include "support/ScratchDir.h"
#include "support/SmallFileSystem.h"
#include "support/TestTsa.h"
#include "support/signing/SignTestSupport.h"
#include "timestamp/TimestampClient.h"

namespace {

namespace fs = std::filesystem;

// Minutes since 1970 of a time as the verdicts print it, "YYYY-MM-DD HH:MM UTC".
long MinuteOf(const std::string& text) {
  std::tm tm{};
  if (std::sscanf(text.c_str(), "%d-%d-%d %d:%d", &tm.tm_year, &tm.tm_mon, &tm.tm_mday, &tm.tm_hour,
                  &tm.tm_min) != 5)
    return -1;
  tm.tm_year -= 1900;
  tm.tm_mon -= 1;
  return static_cast<long>(timegm(&tm) / 60);
}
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

// Runs what follows at another time: faketime, preloaded. A sanitizer's
// runtime must come first among the program's libraries and refuses to start
// after a preloaded one, unless told that this one is harmless.
const std::string kLaterClock =
    "ASAN_OPTIONS=\"${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0\" faketime ";

class TimestampCliTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { tsa_ = new fm::test::TestTsa(); }
  static void TearDownTestSuite() {
    delete tsa_;
    tsa_ = nullptr;
  }

  // frostmark-cli in the scratch folder with its own data folder; with a
  // clock (faketime's arguments), run at that time.
  CommandResult Cli(const std::string& args, const std::string& clock = {}) {
    return RunCommand("cd " + Quoted(scratch.path().string()) +
                      " && XDG_DATA_HOME=" + Quoted((scratch / "data").string()) + " " +
                      (clock.empty() ? "" : kLaterClock + clock + " ") + "'" FROSTMARK_CLI "' " +
                      args);
  }
  // frostmark-cli report ARGS from the virtual indicator: a real one to the
  // program, so that its report is signed (a simulated one's never is).
  CommandResult Report(const std::string& args) {
    return RunCommand("cd " + Quoted(scratch.path().string()) +
                      " && XDG_DATA_HOME=" + Quoted((scratch / "data").string()) + " " +
                      fm::test::WithVirtualIndicator() + "'" FROSTMARK_CLI "' report " + args);
  }
  void SetUp() override {
    if (RunCommand(fm::test::WithVirtualIndicator() + "true").status ==
        fm::test::kNoVirtualIndicator)
      GTEST_SKIP() << "signed reports need the virtual indicator (root, mount namespaces)";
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

// Why a signer whose certificate ended is not trusted, without a timestamp
// that counts.
const std::string kExpired =
    "a certificate of the signer has expired (judged at a trusted timestamp's time, or else now)";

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
      {"signing set", "--timestamp-url or --meaning is required"},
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
  const CommandResult made = Report("-o r.pdf");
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
  // Why, in the language of the rest of the message.
  const struct {
    std::string path;
    const char* why;
    const char* why_ru;
  } kCases[] = {
      {"unreachable", "cannot be reached", "недоступна"},
      {"/status/503", "HTTP status 503", "кодом HTTP 503"},
      {"/garbage", "not a time-stamp response", "не является ответом с меткой времени"},
      {"/no-usage", "not for time-stamping", "не для меток времени"},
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
      const CommandResult made = Report(std::string("--language ") + language + " -o r.pdf");
      // Saved, signed, sealed: status 0, and the person told on stderr.
      EXPECT_EQ(made.status, 0) << made.err;
      EXPECT_EQ(made.out, "r.pdf\n");
      EXPECT_NE(made.err.find(std::string(language) == "en" ? c.why : c.why_ru), std::string::npos)
          << made.err;
      EXPECT_NE(
          made.err.find(std::string(language) == "en" ? "The report is signed without a timestamp"
                                                      : "Отчет подписан без метки времени"),
          std::string::npos)
          << made.err;
      EXPECT_NE(made.err.find("frostmark-cli timestamp r.pdf"), std::string::npos) << made.err;
      const auto report = Read("r.pdf");
      ASSERT_FALSE(report.empty());
      EXPECT_TRUE(ExtractToken(report).token.empty());
      const CommandResult checked = Cli("validate --require-signature --trust issuer.pem r.pdf");
      EXPECT_EQ(checked.status, 0);
      EXPECT_NE(checked.out.find("r.pdf: Signature trusted\n"), std::string::npos) << checked.out;
    }
  }
}

// Two years after the reports of these tests are signed: their one-day
// certificates long expired.
constexpr const char* kTwoYearsLater = "-f +730d";

// Reports made in the test with a timestamper of its own choosing, to embed
// tokens the program's own client would refuse.
class TimestampVerdictTest : public TimestampCliTest {
 protected:
  void SetUp() override {
    ASSERT_EQ(Cli("report --simulate builtin --no-sign -o plain.pdf").status, 0);
    sealed_ = Read("plain.pdf");
    signer_ = fm::CreateSigningIdentity("CN=Cold room 3,O=Example", 1,
                                        fm::SigningKeyKind::kEcdsaP256, std::time(nullptr));
    std::ofstream(scratch / "issuer.pem") << fm::CertificatePem(fm::CertificateToTrust(signer_));
  }
  // Signs the sealed report as name.pdf with the token timestamper gives.
  void Sign(const std::string& name, const fm::SignatureTimestamper& timestamper) {
    fm::Reason problem;
    const auto bytes =
        fm::SignSealedReport(sealed_, signer_, std::time(nullptr), {}, &timestamper, &problem);
    ASSERT_TRUE(problem.empty()) << problem.English();
    scratch.Write(name + ".pdf", bytes);
  }
  // The token the TSA at path answers, taken as it comes.
  static std::optional<std::vector<unsigned char>> RawToken(const std::string& path,
                                                            std::span<const unsigned char> digest) {
    std::vector<unsigned char> token = tsa_->RawToken(path, digest);
    if (token.empty()) return std::nullopt;
    return token;
  }

  std::vector<unsigned char> sealed_;
  fm::SigningKey signer_;
};

TEST_F(TimestampCliTest, ATimestampedReportStaysTrustedAfterItsCertificateEnds) {
  CreateIdentity();
  ASSERT_EQ(Report("-o stamped.pdf").status, 0);
  ASSERT_EQ(Report("--no-sign -o plain.pdf").status, 0);
  ASSERT_EQ(Cli("signing set --timestamp-url ''").status, 0);
  ASSERT_EQ(Report("-o unstamped.pdf").status, 0);
  const std::string trust = "--trust issuer.pem --trust " + Quoted(tsa_->RootCertificate());

  // Two years later: trusted through its timestamp, the time and the TSA said.
  const CommandResult later =
      Cli("validate --require-signature " + trust + " stamped.pdf", kTwoYearsLater);
  EXPECT_EQ(later.status, 0) << later.out << later.err;
  EXPECT_NE(later.out.find("stamped.pdf: Signature trusted\n"), std::string::npos) << later.out;
  EXPECT_NE(later.out.find("stamped.pdf: valid when timestamped at "), std::string::npos)
      << later.out;
  EXPECT_NE(later.out.find(" UTC by \"CN=Test TSA tsa, O=Frostmark Tests\"\n"), std::string::npos)
      << later.out;
  const CommandResult russian =
      Cli("validate --language ru " + trust + " stamped.pdf", kTwoYearsLater);
  EXPECT_NE(russian.out.find("stamped.pdf: Подпись доверенная\n"), std::string::npos)
      << russian.out;
  EXPECT_NE(russian.out.find("действительна на момент метки времени "), std::string::npos)
      << russian.out;
  const auto json =
      nlohmann::json::parse(Cli("validate --json " + trust + " stamped.pdf", kTwoYearsLater).out);
  const auto& signature = json["files"][0]["signature"];
  EXPECT_EQ(signature["state"], "trusted");
  EXPECT_EQ(signature["timestamp"]["tsa_subject"], "CN=Test TSA tsa, O=Frostmark Tests");
  EXPECT_EQ(signature["timestamp"]["kind"], "signature");
  // The TSA stamps a moment after the signer's own time: the same minute, or
  // the next one when a minute ended in between.
  const long signed_minute = MinuteOf(signature["time"].get<std::string>());
  const long stamped_minute = MinuteOf(signature["timestamp"]["time"].get<std::string>());
  EXPECT_GT(signed_minute, 0) << signature["time"];
  EXPECT_TRUE(stamped_minute == signed_minute || stamped_minute == signed_minute + 1)
      << signature["time"] << " " << signature["timestamp"]["time"];
  // The table's timestamp column: the same trusted time.
  const std::string table = Cli("validate --csv " + trust + " stamped.pdf", kTwoYearsLater).out;
  EXPECT_NE(table.find(",trusted,\"CN=Cold room 3, O=Example\"," +
                       signature["timestamp"]["time"].get<std::string>() + ","),
            std::string::npos)
      << table;

  // The same without a timestamp: judged now, expired, invalid when a
  // signature is required.
  const CommandResult unstamped =
      Cli("validate --require-signature " + trust + " unstamped.pdf", kTwoYearsLater);
  EXPECT_EQ(unstamped.status, 5);
  EXPECT_NE(unstamped.out.find("unstamped.pdf: Signature NOT trusted: " + kExpired + "\n"),
            std::string::npos)
      << unstamped.out;
  EXPECT_EQ(unstamped.out.find("timestamped"), std::string::npos) << unstamped.out;

  // In one run, one judgement each, whatever was judged before for the same
  // certificates at another time.
  const CommandResult both =
      Cli("validate " + trust + " stamped.pdf unstamped.pdf stamped.pdf", kTwoYearsLater);
  const auto first = both.out.find("stamped.pdf: Signature trusted\n");
  const auto middle = both.out.find("unstamped.pdf: Signature NOT trusted: " + kExpired + "\n");
  const auto last = both.out.rfind("stamped.pdf: Signature trusted\n");
  EXPECT_LT(first, middle) << both.out;
  EXPECT_LT(middle, last) << both.out;
  EXPECT_NE(last, std::string::npos) << both.out;

  // A TSA nobody trusts: the timestamp counts as none, and says so.
  const CommandResult untrusted =
      Cli("validate --require-signature --trust issuer.pem stamped.pdf", kTwoYearsLater);
  EXPECT_EQ(untrusted.status, 5);
  EXPECT_NE(untrusted.out.find("stamped.pdf: Signature NOT trusted: " + kExpired + "\n"),
            std::string::npos)
      << untrusted.out;
  EXPECT_NE(untrusted.out.find("stamped.pdf: Timestamp not counted: its time-stamping authority "
                               "is not trusted"),
            std::string::npos)
      << untrusted.out;

  // The TSA's root vouches for time-stamps, never for a signer.
  const CommandResult tsa_only = Cli("validate --trust " + Quoted(tsa_->RootCertificate()) +
                                     " --trust " + Quoted(tsa_->TsaCertificate()) + " stamped.pdf");
  EXPECT_NE(tsa_only.out.find("stamped.pdf: Signature NOT trusted: "), std::string::npos)
      << tsa_only.out;
}

TEST_F(TimestampVerdictTest, TokensThatMustNotCount) {
  Sign("no-usage", [](std::span<const unsigned char> digest, fm::Reason&) {
    return RawToken("/no-usage", digest);
  });
  Sign("other-bytes", [](std::span<const unsigned char>, fm::Reason&) {
    const std::vector<unsigned char> other(32, 0xAB);
    return RawToken("/", other);
  });
  Sign("forged", [](std::span<const unsigned char> digest, fm::Reason&) {
    auto token = RawToken("/", digest);
    if (token) token->back() ^= 0x01;  // the last byte of the token's signature value
    return token;
  });
  const std::string trust = "--trust issuer.pem --trust " + Quoted(tsa_->RootCertificate());
  const struct {
    const char* name;
    int status;
    std::string says;
  } kCases[] = {
      {"no-usage", 5, "no-usage.pdf: Signature NOT trusted: " + kExpired + "\n"},
      {"no-usage", 5,
       "no-usage.pdf: Timestamp not counted: its certificate is not for time-stamping"},
      {"other-bytes", 5,
       "other-bytes.pdf: Signature BROKEN: its timestamp is over other bytes than this "
       "signature\n"},
      {"forged", 5, "forged.pdf: Signature BROKEN: its timestamp does not verify\n"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    const CommandResult checked =
        Cli("validate --require-signature " + trust + " " + c.name + ".pdf", kTwoYearsLater);
    EXPECT_EQ(checked.status, c.status);
    EXPECT_NE(checked.out.find(c.says), std::string::npos) << checked.out;
    EXPECT_EQ(checked.out.find("timestamped at"), std::string::npos) << checked.out;
  }
  // A broken timestamp breaks the signature today too, whatever the seal says.
  const CommandResult today = Cli("validate " + trust + " other-bytes.pdf");
  EXPECT_EQ(today.status, 5);
  EXPECT_EQ(today.out.find("other-bytes.pdf: The report is invalid!\nother-bytes.pdf: Signature "
                           "BROKEN: its timestamp is over other bytes"),
            0u)
      << today.out;
}

TEST_F(TimestampVerdictTest, AStatedTimeBeforeTheCertificateIsNeverShown) {
  const std::time_t start = std::time(nullptr);
  const auto bytes = fm::SignSealedReport(sealed_, signer_, start - 7 * 365 * 86400);
  scratch.Write("early.pdf", bytes);
  const CommandResult checked = Cli("validate --trust issuer.pem early.pdf");
  EXPECT_NE(checked.out.find("early.pdf: Certificate SHA-256 "), std::string::npos) << checked.out;
  EXPECT_EQ(checked.out.find("signed at"), std::string::npos) << checked.out;
  const auto json = nlohmann::json::parse(Cli("validate --json --trust issuer.pem early.pdf").out);
  EXPECT_TRUE(json["files"][0]["signature"]["time"].is_null());
}

// The timestamp command: a document timestamp added after the signature of
// a report saved while its TSA could not be reached, checked by the outside
// checkers.
class TimestampCommandTest : public TimestampCliTest {
 protected:
  // A signed report name.pdf without a timestamp, made by a one-day identity
  // whose TSA cannot be reached; its issuer in issuer.pem.
  void MakeOffline(const std::string& name) {
    if (!fs::exists(scratch / "data")) {
      ASSERT_EQ(Cli("signing create --subject 'CN=Cold room 3,O=Example' --days 1 "
                    "--timestamp-url " +
                    Quoted(fm::test::TestTsa::UnreachableUrl()))
                    .status,
                0);
      ASSERT_EQ(Cli("signing export-certificate > issuer.pem").status, 0);
    }
    const CommandResult made = Report("-o " + name + ".pdf");
    ASSERT_EQ(made.status, 0) << made.err;
    // The message names the command that adds the timestamp later.
    EXPECT_NE(made.err.find("frostmark-cli timestamp " + name + ".pdf"), std::string::npos)
        << made.err;
  }
  CommandResult Timestamp(const std::string& args) {
    return Cli("timestamp --timestamp-url " + Quoted(tsa_->Url()) + " " + args);
  }
  // openssl's verdict on the last signature of bytes, a document timestamp,
  // over the bytes it covers.
  CommandResult OpensslTsVerify(const std::vector<unsigned char>& bytes) {
    const auto parts = fm::test::ExtractSignature(bytes);
    const std::string token = scratch.Write("doc.tst", parts.der);
    const std::string data =
        scratch.Write("covered.bin", {parts.content.begin(), parts.content.end()});
    return RunCommand("openssl ts -verify -data " + Quoted(data) + " -in " + Quoted(token) +
                      " -token_in -CAfile " + Quoted(tsa_->RootCertificate()) + " -untrusted " +
                      Quoted(tsa_->TsaCertificate()));
  }
};

TEST_F(TimestampCommandTest, AReportSignedOfflineGetsItsTimestampLater) {
  MakeOffline("r");
  const auto before = Read("r.pdf");
  ASSERT_TRUE(ExtractToken(before).token.empty());

  // The identity's TSA still cannot be reached: nothing changes, status 7.
  const CommandResult offline = Cli("timestamp r.pdf");
  EXPECT_EQ(offline.status, 7);
  EXPECT_NE(offline.err.find("r.pdf: not timestamped: no timestamp was made (the time-stamping "
                             "authority cannot be reached"),
            std::string::npos)
      << offline.err;
  EXPECT_EQ(Read("r.pdf"), before);

  const CommandResult stamped = Timestamp("r.pdf");
  EXPECT_EQ(stamped.status, 0) << stamped.err;
  EXPECT_TRUE(std::regex_match(
      stamped.out, std::regex("r\\.pdf: timestamped at 20\\d\\d-\\d\\d-\\d\\d \\d\\d:\\d\\d UTC by "
                              "\"CN=Test TSA tsa, O=Frostmark Tests\"\n")))
      << stamped.out;
  EXPECT_EQ(stamped.err, "");
  const auto after = Read("r.pdf");
  ASSERT_GT(after.size(), before.size());
  EXPECT_TRUE(std::equal(before.begin(), before.end(), after.begin()));
  // The TSA's certificate names its root's revocation list on the loopback
  // server: the store holds it.
  const std::string added(after.begin() + static_cast<std::ptrdiff_t>(before.size()), after.end());
  EXPECT_NE(added.find("/Type /DSS\n/Certs ["), std::string::npos);
  EXPECT_NE(added.find("/CRLs ["), std::string::npos);

  const CommandResult valid = Cli("validate r.pdf");
  EXPECT_EQ(valid.status, 0) << valid.out << valid.err;
  EXPECT_NE(valid.out.find("r.pdf: Validation successfull!\n"), std::string::npos) << valid.out;

  const std::string path = (scratch / "r.pdf").string();
  const CommandResult verified = OpensslTsVerify(after);
  EXPECT_NE(verified.out.find("Verification: OK"), std::string::npos)
      << verified.out << verified.err;
  const CommandResult qpdf = RunCommand("qpdf --check " + Quoted(path));
  EXPECT_EQ(qpdf.status, 0) << qpdf.out << qpdf.err;
  const std::string pdfsig = RunCommand("pdfsig " + Quoted(path)).out;
  const std::size_t second = pdfsig.find("Signature #2:");
  ASSERT_NE(second, std::string::npos) << pdfsig;
  EXPECT_NE(pdfsig.substr(0, second).find("Signature Validation: Signature is Valid"),
            std::string::npos)
      << pdfsig;
  EXPECT_NE(pdfsig.find("Signature Field Name: DocumentTimestamp1", second), std::string::npos)
      << pdfsig;
  EXPECT_NE(pdfsig.find("Total document signed", second), std::string::npos) << pdfsig;

  // In Russian, one line likewise.
  MakeOffline("ru");
  const CommandResult russian = Timestamp("--language ru ru.pdf");
  EXPECT_EQ(russian.status, 0) << russian.err;
  EXPECT_EQ(russian.out.find("ru.pdf: добавлена метка времени "), 0u) << russian.out;
}

// The end to end story: a one-day identity's report signed offline, then
// timestamped, is trusted two years later through its document timestamp;
// its twin left without is not. A renewal appends another timestamp and the
// report stays valid.
TEST_F(TimestampCommandTest, AnOfflineReportTimestampedLaterStaysTrustedYearsLater) {
  MakeOffline("later");
  MakeOffline("never");
  ASSERT_EQ(Timestamp("later.pdf").status, 0);
  const std::string trust = "--trust issuer.pem --trust " + Quoted(tsa_->RootCertificate());
  const CommandResult now = Cli("validate --require-signature " + trust + " later.pdf");
  EXPECT_EQ(now.status, 0) << now.out << now.err;
  EXPECT_NE(now.out.find("later.pdf: Signature trusted\n"), std::string::npos) << now.out;

  const CommandResult years =
      Cli("validate --require-signature " + trust + " later.pdf never.pdf", kTwoYearsLater);
  EXPECT_EQ(years.status, 5) << years.out << years.err;
  EXPECT_NE(years.out.find("later.pdf: Signature trusted\n"), std::string::npos) << years.out;
  EXPECT_NE(years.out.find("later.pdf: valid when timestamped at "), std::string::npos)
      << years.out;
  EXPECT_NE(years.out.find("never.pdf: Signature NOT trusted: " + kExpired + "\n"),
            std::string::npos)
      << years.out;
  const auto json =
      nlohmann::json::parse(Cli("validate --json " + trust + " later.pdf", kTwoYearsLater).out);
  EXPECT_EQ(json["files"][0]["signature"]["state"], "trusted") << json.dump(2);

  // A renewal: another timestamp after the first, still valid and trusted.
  const auto first = Read("later.pdf");
  const CommandResult renewed = Timestamp("later.pdf");
  EXPECT_EQ(renewed.status, 0) << renewed.err;
  EXPECT_EQ(renewed.out.find("later.pdf: timestamp renewed at "), 0u) << renewed.out;
  const auto second = Read("later.pdf");
  EXPECT_TRUE(std::equal(first.begin(), first.end(), second.begin()));
  const CommandResult verified = OpensslTsVerify(second);
  EXPECT_NE(verified.out.find("Verification: OK"), std::string::npos)
      << verified.out << verified.err;
  const CommandResult after =
      Cli("validate --require-signature " + trust + " later.pdf", kTwoYearsLater);
  EXPECT_EQ(after.status, 0) << after.out << after.err;
  EXPECT_NE(after.out.find("later.pdf: Signature trusted\n"), std::string::npos) << after.out;
}

// The command the message names runs as written, however the file is named.
TEST_F(TimestampCommandTest, TheCommandTheMessageNamesRunsAsWritten) {
  ASSERT_EQ(Cli("signing create --subject 'CN=Cold room 3,O=Example' --days 1 "
                "--timestamp-url " +
                Quoted(fm::test::TestTsa::UnreachableUrl()))
                .status,
            0);
  const CommandResult made = Report("-o \"cold room's \\$HOME.pdf\"");
  ASSERT_EQ(made.status, 0) << made.err;
  const std::string lead = "Add the timestamp later with: ";
  const std::size_t at = made.err.find(lead);
  ASSERT_NE(at, std::string::npos) << made.err;
  std::string command = made.err.substr(at + lead.size());
  command = command.substr(0, command.find('\n'));
  EXPECT_EQ(command, "frostmark-cli timestamp 'cold room'\"'\"'s $HOME.pdf'");
  // Now that the authority answers, the command as shown does its work.
  ASSERT_EQ(Cli("signing set --timestamp-url " + Quoted(tsa_->Url())).status, 0);
  const std::string program = "'" FROSTMARK_CLI "'";
  const CommandResult run =
      RunCommand("cd " + Quoted(scratch.path().string()) +
                 " && XDG_DATA_HOME=" + Quoted((scratch / "data").string()) + " " + program +
                 command.substr(std::string("frostmark-cli").size()));
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out.find("cold room's $HOME.pdf: timestamped at "), 0u) << run.out;
}

// What is no valid signed report is refused with the reason and left as it
// was; the other files of the run are timestamped all the same.
TEST_F(TimestampCommandTest, WhatIsNoValidSignedReportIsRefusedAndLeftAsItWas) {
  MakeOffline("good");
  ASSERT_EQ(Report("--no-sign -o unsigned.pdf").status, 0);
  MakeOffline("forged");
  scratch.Write("forged.pdf", fm::test::ForgeAndReseal(Read("forged.pdf")));
  MakeOffline("damaged");
  auto damaged = Read("damaged.pdf");
  damaged[damaged.size() / 3] ^= 0x20;
  scratch.Write("damaged.pdf", damaged);
  const struct {
    const char* file;
    const char* says;
  } kCases[] = {
      {"unsigned.pdf", "the report is not signed: only a signed report takes a timestamp"},
      {"forged.pdf", "the report is invalid: signature does not match: "},
      {"damaged.pdf", "the report is invalid: "},
      {"missing.pdf", "the report is invalid: "},
  };
  std::string files;
  std::map<std::string, std::vector<unsigned char>> before;
  for (const auto& c : kCases) {
    files += std::string(" ") + c.file;
    before[c.file] = Read(c.file);
  }
  const CommandResult run = Timestamp("good.pdf" + files);
  EXPECT_EQ(run.status, 5) << run.err;
  EXPECT_EQ(run.out.find("good.pdf: timestamped at "), 0u) << run.out;
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.file);
    EXPECT_NE(run.err.find(std::string(c.file) + ": not timestamped: " + c.says), std::string::npos)
        << run.err;
    EXPECT_EQ(Read(c.file), before[c.file]);
  }
  EXPECT_FALSE(fs::exists(scratch / "missing.pdf"));
  const CommandResult russian = Timestamp("--language ru unsigned.pdf");
  EXPECT_NE(russian.err.find("unsigned.pdf: метка времени не добавлена: отчет не подписан"),
            std::string::npos)
      << russian.err;

  // Without an authority given or set, nothing is tried.
  ASSERT_EQ(Cli("signing set --timestamp-url ''").status, 0);
  const CommandResult none = Cli("timestamp good.pdf");
  EXPECT_EQ(none.status, 64);
  EXPECT_NE(none.err.find("timestamp: no time-stamping authority"), std::string::npos) << none.err;
}

// A disk too full for the new file: the report stays whole as it was, and
// no temporary file is left beside it.
TEST_F(TimestampCommandTest, AFullDiskLeavesTheReportAsItWas) {
  if (::geteuid() != 0) GTEST_SKIP() << "a small file system of its own needs root";
  const fm::test::SmallFileSystem full("tmpfs");
  if (!full.Mounted()) GTEST_SKIP() << "no tmpfs: " << full.Problem();
  MakeOffline("r");
  const auto before = Read("r.pdf");
  const fs::path report = full.path() / "r.pdf";
  fs::copy_file(scratch / "r.pdf", report);
  // All but a few KiB taken: far less than the update needs.
  const auto space = fs::space(full.path());
  ASSERT_GT(space.available, 16384u);
  ASSERT_EQ(RunCommand("fallocate -l " + std::to_string(space.available - 8192) + " " +
                       Quoted((full.path() / "filler").string()))
                .status,
            0);
  const CommandResult run = Timestamp(Quoted(report.string()));
  EXPECT_EQ(run.status, 7) << run.out << run.err;
  EXPECT_NE(run.err.find("r.pdf: not timestamped: No space left on device"), std::string::npos)
      << run.err;
  std::ifstream in(report, std::ios::binary);
  EXPECT_EQ(std::vector<unsigned char>(std::istreambuf_iterator<char>(in), {}), before);
  std::vector<std::string> left;
  for (const auto& entry : fs::directory_iterator(full.path()))
    left.push_back(entry.path().filename().string());
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{"filler", "r.pdf"}));
}

// Written as every save is: through a link to the file it names, the link
// and the file's permission bits kept; a file this user may not write is
// left as it was.
TEST_F(TimestampCommandTest, TheFileIsWrittenByTheRulesOfEverySave) {
  MakeOffline("target");
  fs::permissions(scratch / "target.pdf",
                  fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  fs::create_symlink("target.pdf", scratch / "link.pdf");
  const auto before = Read("target.pdf");
  const CommandResult linked = Timestamp("link.pdf");
  EXPECT_EQ(linked.status, 0) << linked.err;
  EXPECT_TRUE(fs::is_symlink(scratch / "link.pdf"));
  EXPECT_EQ(fs::read_symlink(scratch / "link.pdf"), "target.pdf");
  EXPECT_EQ(fs::status(scratch / "target.pdf").permissions(),
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  EXPECT_GT(Read("target.pdf").size(), before.size());

  // Read-only to its owner: as root, run as an unprivileged owner (root may
  // write what the mode forbids, as a shell's redirection would).
  MakeOffline("locked");
  const auto locked = Read("locked.pdf");
  std::string as;
  if (::geteuid() == 0) {
    const passwd* nobody = ::getpwnam("nobody");
    if (nobody == nullptr) GTEST_SKIP() << "no user nobody to run as";
    ASSERT_EQ(::chown((scratch / "locked.pdf").c_str(), nobody->pw_uid, nobody->pw_gid), 0);
    fs::permissions(scratch.path(), fs::perms::owner_all | fs::perms::others_exec);
    as = "setpriv --reuid=" + std::to_string(nobody->pw_uid) +
         " --regid=" + std::to_string(nobody->pw_gid) + " --clear-groups ";
  }
  fs::permissions(scratch / "locked.pdf", fs::perms::owner_read | fs::perms::group_read);
  const CommandResult refused = RunCommand("cd " + Quoted(scratch.path().string()) + " && " + as +
                                           "'" FROSTMARK_CLI "' timestamp --timestamp-url " +
                                           Quoted(tsa_->Url()) + " locked.pdf");
  EXPECT_EQ(refused.status, 7) << refused.out << refused.err;
  EXPECT_NE(refused.err.find("locked.pdf: not timestamped: Permission denied"), std::string::npos)
      << refused.err;
  EXPECT_EQ(Read("locked.pdf"), locked);
}

}  // namespace

// A report signed offline, then given a long-term update (a DSS and a
// document timestamp, as the writer makes it): two years later it is trusted
// through the document timestamp, in every form validate prints; an update
// after it dressed as a long-term one (a DSS) that also replaces the page is
// invalid, the seal kept, with what changed named in both languages.
TEST_F(TimestampVerdictTest, ADocumentTimestampLendsItsTimeAndNothingElseMayFollow) {
  const auto signed_report = fm::SignSealedReport(sealed_, signer_, std::time(nullptr));
  const fm::SignatureTimestamper asking = [](std::span<const unsigned char> sha256,
                                             fm::Reason& problem) {
    fm::TimestampResult result = fm::RequestTimestamp(tsa_->Url(), sha256);
    problem = result.why;
    return result.Ok() ? std::optional(result.token) : std::nullopt;
  };
  const fm::LongTermUpdate update = fm::AppendLongTermUpdate(signed_report, asking);
  scratch.Write("lt.pdf", update.bytes);
  const std::string trust = "--trust issuer.pem --trust " + Quoted(tsa_->RootCertificate());

  const CommandResult later =
      Cli("validate --require-signature " + trust + " lt.pdf", kTwoYearsLater);
  EXPECT_EQ(later.status, 0) << later.out << later.err;
  EXPECT_NE(later.out.find("lt.pdf: Signature trusted\n"), std::string::npos) << later.out;
  EXPECT_NE(later.out.find(" UTC by \"CN=Test TSA tsa, O=Frostmark Tests\"\n"), std::string::npos)
      << later.out;
  const auto json =
      nlohmann::json::parse(Cli("validate --json " + trust + " lt.pdf", kTwoYearsLater).out);
  const auto& signature = json["files"][0]["signature"];
  EXPECT_EQ(signature["state"], "trusted");
  EXPECT_EQ(signature["timestamp"]["kind"], "document");
  EXPECT_EQ(signature["timestamp"]["tsa_subject"], "CN=Test TSA tsa, O=Frostmark Tests");
  const std::string table = Cli("validate --csv " + trust + " lt.pdf", kTwoYearsLater).out;
  EXPECT_NE(table.find(",trusted,\"CN=Cold room 3, O=Example\"," +
                       signature["timestamp"]["time"].get<std::string>() + ","),
            std::string::npos)
      << table;
  // pdfsig, which ignores timestamps, still finds the signature itself valid.
  const std::string pdfsig = RunCommand("pdfsig " + Quoted((scratch / "lt.pdf").string())).out;
  const std::size_t second = pdfsig.find("Signature #2:");
  EXPECT_NE(pdfsig.substr(0, second).find("Signature is Valid"), std::string::npos) << pdfsig;
  // Without the TSA's root: counted as none, and said.
  const CommandResult untrusted =
      Cli("validate --require-signature --trust issuer.pem lt.pdf", kTwoYearsLater);
  EXPECT_EQ(untrusted.status, 5);
  EXPECT_NE(untrusted.out.find("lt.pdf: Timestamp not counted: its document timestamp's "
                               "time-stamping authority is not trusted"),
            std::string::npos)
      << untrusted.out;

  // After it, a DSS update that also rewrites the page (a smaller media box),
  // the seal kept.
  const auto hostile = fm::test::AppendDssUpdate(update.bytes, "/MediaBox [ 0 0 595 420 ]");
  scratch.Write("hostile.pdf", hostile);
  const struct {
    const char* language;
    std::string says;  // on standard error
    std::string line;  // beneath the verdict
  } kCases[] = {
      {"en",
       "frostmark-cli: hostile.pdf: signature does not match: the document was changed after it "
       "was signed: a page was changed (/MediaBox)\n",
       "hostile.pdf: The report is invalid!\nhostile.pdf: Signature BROKEN: the document was "
       "changed after it was signed: a page was changed (/MediaBox)\n"},
      {"ru",
       "frostmark-cli: hostile.pdf: подпись не соответствует файлу: документ изменен после "
       "подписания: изменена страница (/MediaBox)\n",
       "hostile.pdf: Ошибка валидации отчета!\nhostile.pdf: Подпись НАРУШЕНА: документ изменен "
       "после подписания: изменена страница (/MediaBox)\n"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.language);
    const CommandResult checked =
        Cli(std::string("validate --language ") + c.language + " " + trust + " hostile.pdf");
    EXPECT_EQ(checked.status, 5);
    EXPECT_EQ(checked.err, c.says);
    EXPECT_EQ(checked.out.find(c.line), 0u) << checked.out;
  }
  const auto hostile_json = nlohmann::json::parse(Cli("validate --json hostile.pdf").out);
  EXPECT_EQ(hostile_json["files"][0]["signature"]["state"], "broken");
  EXPECT_EQ(hostile_json["files"][0]["signature"]["problem"],
            "the document was changed after it was signed: a page was changed (/MediaBox)");
  EXPECT_EQ(hostile_json["files"][0]["signature"]["changed"],
            nlohmann::json({{"what", "page"}, {"detail", "/MediaBox"}}));

  // A second DSS that leaves out the certificates of the writer's: a later
  // DSS only adds.
  scratch.Write("swapped.pdf", fm::test::AppendDssUpdate(update.bytes));
  const CommandResult swapped = Cli("validate --json " + trust + " swapped.pdf");
  EXPECT_EQ(swapped.status, 5);
  const auto swapped_json = nlohmann::json::parse(swapped.out);
  const auto& swapped_signature = swapped_json["files"][0]["signature"];
  EXPECT_EQ(swapped_signature["problem"],
            "the document was changed after it was signed: a DSS left out what an earlier DSS "
            "held (/Certs)");
  EXPECT_EQ(swapped_signature["changed"]["what"], "DSS dropped");
  // A genuine one names no change.
  const CommandResult json_lt = Cli("validate --json " + trust + " lt.pdf");
  EXPECT_EQ(nlohmann::json::parse(json_lt.out)["files"][0]["signature"]["changed"], nullptr);
}
