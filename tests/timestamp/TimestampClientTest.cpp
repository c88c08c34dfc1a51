// The RFC 3161 client against the test's own TSA: a token that the outside
// checker (openssl ts -verify) accepts for our digest, and every answer that
// must not be used refused with its kind.
#include <gtest/gtest.h>
#include <openssl/sha.h>

#include <fstream>

#include "support/RunCommand.h"
#include "support/ScratchDir.h"
#include "support/TestTsa.h"
#include "timestamp/TimestampClient.h"
#include "timestamp/TimestampToken.h"

namespace fm {
namespace {

using Failure = TimestampResult::Failure;

std::vector<unsigned char> Sha256(const std::string& text) {
  std::vector<unsigned char> digest(SHA256_DIGEST_LENGTH);
  SHA256(reinterpret_cast<const unsigned char*>(text.data()), text.size(), digest.data());
  return digest;
}

class TimestampClientTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { tsa_ = new test::TestTsa(); }
  static void TearDownTestSuite() {
    delete tsa_;
    tsa_ = nullptr;
  }
  static test::TestTsa* tsa_;
};
test::TestTsa* TimestampClientTest::tsa_ = nullptr;

TEST_F(TimestampClientTest, ATokenOverOurDigestThatOpensslAccepts) {
  const std::string data = "the signature value";
  const TimestampResult result = RequestTimestamp(tsa_->Url(), Sha256(data));
  ASSERT_TRUE(result.Ok()) << result.problem;

  const test::ScratchDir dir;
  const std::string token = dir.Write("token.der", result.token);
  const std::string content = dir.Write("data", {data.begin(), data.end()});
  const auto verified = test::RunCommand("openssl ts -verify -token_in -in " + test::Quoted(token) +
                                         " -data " + test::Quoted(content) + " -CAfile " +
                                         test::Quoted(tsa_->RootCertificate()) + " 2>&1");
  EXPECT_EQ(verified.status, 0) << verified.out;
  EXPECT_NE(verified.out.find("Verification: OK"), std::string::npos) << verified.out;

  // Over other bytes, the same token fails the outside check.
  const std::string other = dir.Write("other", {'x'});
  EXPECT_NE(test::RunCommand("openssl ts -verify -token_in -in " + test::Quoted(token) + " -data " +
                             test::Quoted(other) + " -CAfile " +
                             test::Quoted(tsa_->RootCertificate()) + " >/dev/null 2>&1")
                .status,
            0);

  // The token names its signer, meant for time-stamping, and a time.
  const Pkcs7Ptr read = ReadTimestampToken(result.token);
  ASSERT_TRUE(read);
  X509* signer = TimestampSigner(read.get());
  ASSERT_NE(signer, nullptr);
  EXPECT_TRUE(HasTimeStampingUsage(signer));
  TstInfoPtr info(PKCS7_to_TS_TST_INFO(read.get()));
  ASSERT_TRUE(info);
  const auto when = TimestampTime(info.get());
  ASSERT_TRUE(when);
  EXPECT_LT(std::abs(*when - std::time(nullptr)), 300);
}

TEST_F(TimestampClientTest, AnswersThatMustNotBeUsed) {
  const struct {
    std::string url;
    Failure failure;
    std::string says;
  } kCases[] = {
      {test::TestTsa::UnreachableUrl(), Failure::kUnreachable, "cannot be reached"},
      {tsa_->Url("/status/500"), Failure::kRefused, "HTTP status 500"},
      {tsa_->Url("/rejection"), Failure::kRefused, "refused the request"},
      {tsa_->Url("/garbage"), Failure::kInvalid, "not a time-stamp response"},
      {tsa_->Url("/no-usage"), Failure::kInvalid, "not for time-stamping"},
      {tsa_->Url("/big"), Failure::kInvalid, "cannot be used"},
      {"ftp://127.0.0.1/", Failure::kUnreachable, "cannot be reached"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.url);
    const TimestampResult result = RequestTimestamp(c.url, Sha256("x"));
    EXPECT_EQ(result.failure, c.failure);
    EXPECT_NE(result.problem.find(c.says), std::string::npos) << result.problem;
    EXPECT_TRUE(result.token.empty());
  }
}

TEST_F(TimestampClientTest, ASlowTsaIsGivenUpAtTheLimit) {
  HttpLimits limits;
  limits.connect_seconds = 1;
  limits.answer_seconds = 1;
  const TimestampResult result = RequestTimestamp(tsa_->Url("/slow/20"), Sha256("x"), limits);
  EXPECT_EQ(result.failure, Failure::kTimedOut) << result.problem;
}

TEST(TimestampTokenTest, TimesAsShown) {
  EXPECT_EQ(TimestampTimeText(0), "1970-01-01 00:00 UTC");
  EXPECT_EQ(TimestampTimeText(1799054640), "2027-01-04 09:24 UTC");
  EXPECT_TRUE(ReadTimestampToken(std::vector<unsigned char>{0x30, 0x00}) == nullptr);
}

}  // namespace
}  // namespace fm
