// The signature-time-stamp attribute without a TSA: what a timestamper hands
// the signer lands in the CMS as the reader finds it again, a missing or
// oversized token leaves the signature whole, and a token that is none
// breaks the signature it is attached to.
#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <string>

#include "cms/CmsSignedData.h"
#include "signature/SignReport.h"
#include "signature/VerifySignature.h"
#include "support/signing/SignTestSupport.h"

namespace fm {
namespace {

// A SEQUENCE that is DER but no time-stamp token.
const std::vector<unsigned char> kFakeToken = {0x30, 0x03, 0x02, 0x01, 0x07};

SignatureTimestamper Giving(std::optional<std::vector<unsigned char>> token) {
  return [token](std::span<const unsigned char> digest, Reason& problem) {
    EXPECT_EQ(digest.size(), 32u);
    if (!token) problem = Reason::Unworded("the TSA was not asked");
    return token;
  };
}

TEST(SignatureTimestamp, TheTokenGivenIsTheOneTheReaderFinds) {
  const SignatureTimestamper timestamper = Giving(kFakeToken);
  const CadesSignature signature = MakeCadesSignature(test::TestSigner(), "content", &timestamper);
  EXPECT_TRUE(signature.timestamped);
  EXPECT_TRUE(signature.timestamp_problem.empty());
  CmsSignedData cms;
  ASSERT_EQ(ReadCmsSignedData(signature.der, &cms), nullptr);
  ASSERT_EQ(cms.timestamp_tokens.size(), 1u);
  const auto found = cms.Whole(cms.timestamp_tokens[0]);
  EXPECT_EQ(std::vector<unsigned char>(found.begin(), found.end()), kFakeToken);

  // Without a timestamper, or when it gives nothing: no token, and why.
  CmsSignedData plain;
  ASSERT_EQ(ReadCmsSignedData(MakeCadesSignature(test::TestSigner(), "content").der, &plain),
            nullptr);
  EXPECT_TRUE(plain.timestamp_tokens.empty());
  const SignatureTimestamper none = Giving(std::nullopt);
  const CadesSignature without = MakeCadesSignature(test::TestSigner(), "content", &none);
  EXPECT_FALSE(without.timestamped);
  EXPECT_EQ(without.timestamp_problem.English(), "the TSA was not asked");
}

// The signature's DER with its one fake token's SET holding n copies, every
// length around it grown to match (long forms keep their number of digits).
std::vector<unsigned char> WithTokens(const std::vector<unsigned char>& der, std::size_t n) {
  const std::vector<unsigned char> value = {0x31, 0x05, 0x30, 0x03, 0x02, 0x01, 0x07};
  const auto at = std::search(der.begin(), der.end(), value.begin(), value.end());
  EXPECT_NE(at, der.end());
  const std::size_t target = static_cast<std::size_t>(at - der.begin());
  std::vector<unsigned char> out(der.begin(), at);
  out.push_back(0x31);
  out.push_back(static_cast<unsigned char>(n * kFakeToken.size()));
  for (std::size_t i = 0; i < n; ++i) out.insert(out.end(), kFakeToken.begin(), kFakeToken.end());
  out.insert(out.end(), at + static_cast<std::ptrdiff_t>(value.size()), der.end());
  const std::size_t grown = (n - 1) * kFakeToken.size();
  for (std::size_t p = 0; p < target;) {
    std::size_t length = out[p + 1];
    std::size_t digits = 0;
    if ((length & 0x80) != 0) {
      digits = length & 0x7F;
      length = 0;
      for (std::size_t k = 0; k < digits; ++k) length = length << 8 | out[p + 2 + k];
    }
    const std::size_t header = 2 + digits;
    if (p + header + length <= target) {  // an element before the token's SET
      p += header + length;
      continue;
    }
    length += grown;  // encloses it
    if (digits == 0) out[p + 1] = static_cast<unsigned char>(length);
    for (std::size_t k = 0; k < digits; ++k)
      out[p + 1 + digits - k] = static_cast<unsigned char>(length >> (8 * k));
    p += header;
  }
  return out;
}

// A signature may carry a few tokens; one that carries more than are ever
// made is refused before any is checked.
TEST(SignatureTimestamp, ManyTokensAreRefused) {
  const SignatureTimestamper timestamper = Giving(kFakeToken);
  const CadesSignature signature = MakeCadesSignature(test::TestSigner(), "content", &timestamper);
  CmsSignedData cms;
  ASSERT_EQ(ReadCmsSignedData(WithTokens(signature.der, 8), &cms), nullptr);
  EXPECT_EQ(cms.timestamp_tokens.size(), 8u);
  const char* refused = ReadCmsSignedData(WithTokens(signature.der, 9), &cms);
  ASSERT_NE(refused, nullptr);
  EXPECT_EQ(Reason::Of(refused).English(),
            "the signature's unsigned attributes are not as CMS requires");
}

TEST(SignatureTimestamp, ATokenTooLargeForItsRoomIsLeftOut) {
  std::vector<unsigned char> huge(kTimestampRoom + 1, 0);
  huge[0] = 0x30;
  const SignatureTimestamper timestamper = Giving(huge);
  const auto sealed = test::MakeSealedReport();
  Reason problem;
  const auto bytes =
      SignSealedReport(sealed, test::TestSigner(), std::time(nullptr), {}, &timestamper, &problem);
  EXPECT_NE(problem.English().find("larger than the room"), std::string::npos) << problem.English();
  EXPECT_TRUE(problem.Worded());
  const TrustStore trust({}, std::time(nullptr));
  const SignatureCheck check =
      CheckSignatureBytes({reinterpret_cast<const char*>(bytes.data()), bytes.size()}, trust);
  EXPECT_EQ(check.status, SignatureStatus::kSigned) << check.problem;
  EXPECT_FALSE(check.timestamp);
}

TEST(SignatureTimestamp, ATokenThatIsNoneBreaksTheSignature) {
  const SignatureTimestamper timestamper = Giving(kFakeToken);
  const auto sealed = test::MakeSealedReport();
  Reason problem;
  const auto bytes =
      SignSealedReport(sealed, test::TestSigner(), std::time(nullptr), {}, &timestamper, &problem);
  ASSERT_TRUE(problem.empty()) << problem.English();
  const TrustStore trust({}, std::time(nullptr));
  const SignatureCheck check =
      CheckSignatureBytes({reinterpret_cast<const char*>(bytes.data()), bytes.size()}, trust);
  EXPECT_EQ(check.status, SignatureStatus::kMismatch);
  EXPECT_EQ(check.problem, "its timestamp is not a time-stamp token");
}

}  // namespace
}  // namespace fm
