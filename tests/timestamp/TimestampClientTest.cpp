// The RFC 3161 client against the test's own TSA: a token that the outside
// checker (openssl ts -verify) accepts for our digest, and every answer that
// must not be used refused with its kind.
#include <gtest/gtest.h>
#include <openssl/sha.h>

#include <algorithm>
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

std::vector<unsigned char> Der(PKCS7* token) {
  unsigned char* der = nullptr;
  const int size = i2d_PKCS7(token, &der);
  if (size <= 0) return {};
  std::vector<unsigned char> out(der, der + size);
  OPENSSL_free(der);
  return out;
}

// Reading a token with its certificates taken from a decoder must give the
// very token OpenSSL reads from the whole DER, or nothing where that gives
// nothing: a real token and its damaged forms, each read both ways.
TEST_F(TimestampClientTest, ATokenReadWithDecodedCertificatesIsTheSameToken) {
  const TimestampResult result = RequestTimestamp(tsa_->Url(), Sha256("the signature value"));
  ASSERT_TRUE(result.Ok()) << result.problem;
  const std::vector<unsigned char>& token = result.token;
  const Pkcs7Ptr whole = ReadTimestampToken(token);
  ASSERT_TRUE(whole);
  // Where the TSA's certificate stands in the token.
  unsigned char* cert_der = nullptr;
  const int cert_size = i2d_X509(TimestampSigner(whole.get()), &cert_der);
  ASSERT_GT(cert_size, 0);
  const std::vector<unsigned char> cert(cert_der, cert_der + cert_size);
  OPENSSL_free(cert_der);
  const auto cert_at = static_cast<std::size_t>(
      std::search(token.begin(), token.end(), cert.begin(), cert.end()) - token.begin());
  ASSERT_LT(cert_at, token.size());
  ASSERT_EQ(token[cert_at - 4], 0xA0);  // [0] with a two-byte length: the certificates

  // The decoder the trust store is: each certificate decoded from exactly its bytes.
  std::vector<std::unique_ptr<X509, decltype(&X509_free)>> decoded;
  const CertificateDecoder decode = [&decoded](std::span<const unsigned char> der) -> X509* {
    const unsigned char* p = der.data();
    X509* x = d2i_X509(nullptr, &p, static_cast<long>(der.size()));
    if (x != nullptr && p != der.data() + der.size()) {
      X509_free(x);
      return nullptr;
    }
    // One reference kept here, to see which certificates the token holds.
    if (x != nullptr && X509_up_ref(x) == 1) decoded.emplace_back(x, X509_free);
    return x;
  };

  // The TSA's certificate and its root, both carried, both taken from the decoder.
  const Pkcs7Ptr read = ReadTimestampToken(token, decode);
  ASSERT_TRUE(read);
  EXPECT_EQ(Der(read.get()), token);
  ASSERT_EQ(decoded.size(), 2u);
  EXPECT_EQ(TimestampSigner(read.get()), decoded[0].get());

  // A decoder that cannot give a certificate: the token is read whole.
  const Pkcs7Ptr undecoded =
      ReadTimestampToken(token, [](std::span<const unsigned char>) -> X509* { return nullptr; });
  ASSERT_TRUE(undecoded);
  EXPECT_EQ(Der(undecoded.get()), token);

  auto changed = [&token](std::size_t at, unsigned char value) {
    std::vector<unsigned char> bytes = token;
    bytes[at] = value;
    return bytes;
  };
  std::vector<unsigned char> longer = token;
  longer.push_back(0);
  const std::vector<unsigned char> shorter(token.begin(), token.end() - 1);
  const struct {
    const char* what;
    std::vector<unsigned char> der;
  } kForms[] = {
      {"a byte after the token", longer},
      {"its last byte cut off", shorter},
      {"the certificate's tag a SET", changed(cert_at, 0x31)},
      {"the certificate's length one less", changed(cert_at + 3, token[cert_at + 3] - 1)},
      {"the certificate's last byte changed", changed(cert_at + cert.size() - 1, 0x55)},
      {"the certificates' field's tag [1]", changed(cert_at - 4, 0xA1)},
      {"the content type's tag changed",
       changed(token[1] < 0x80 ? 2 : 2 + (token[1] & 0x7F), 0x04)},
  };
  for (const auto& form : kForms) {
    SCOPED_TRACE(form.what);
    const Pkcs7Ptr expected = ReadTimestampToken(form.der);
    const Pkcs7Ptr got = ReadTimestampToken(form.der, decode);
    ASSERT_EQ(got == nullptr, expected == nullptr);
    if (expected) {
      EXPECT_EQ(Der(got.get()), Der(expected.get()));
    }
  }
}

TEST(TimestampTokenTest, TimesAsShown) {
  EXPECT_EQ(TimestampTimeText(0), "1970-01-01 00:00 UTC");
  EXPECT_EQ(TimestampTimeText(1799054640), "2027-01-04 09:24 UTC");
  EXPECT_TRUE(ReadTimestampToken(std::vector<unsigned char>{0x30, 0x00}) == nullptr);
}

}  // namespace
}  // namespace fm
