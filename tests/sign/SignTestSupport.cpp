// Helpers of the signing tests.
#include "SignTestSupport.h"

#include <cstdio>
#include <cstring>
#include <stdexcept>

#include "model/Defaults.h"
#include "report/ComposeReport.h"
#include "report/SaveReport.h"
#include "seal/Seal.h"
#include "sign/SignReport.h"
#include "sign/SigningIdentity.h"
#include "support/ReportFixture.h"

namespace fm::test {

// Makes the sealed, signed and forged reports that the signing tests work on. A report is composed
// from fixed device data and a fixed clock, then serialized with its seal; signing adds to those
// bytes, and the forging helper changes a signed copy and seals it again. The suite class keeps
// one sealed and one signed report for all its tests, which must therefore change copies only.
std::vector<unsigned char> MakeSealedReport() {
  ReportFixture fixture;
  fixture.locale.now = 1797000000;
  device_info_t info{};
  std::memcpy(info.serial, "AB1C", 4);
  info.run_number = 7;
  info.start_time = info.first_reading_time = 1790000000;
  info.last_reading_time = 1790000000 + 30 * 86400;
  const device_config_t config = default_config();
  const device_counters_t counters{};
  return SerializeSealed(BuildReport(info, config, counters, fixture.Environment()));
}

const SigningKey& TestSigner() {
  // Created on the first call and kept for the process, so every caller signs with, and trusts,
  // the same key and certificate.
  static const SigningKey signer = CreateSelfSignedKey("CN=Cold room 3,O=Frostmark Test", 3650,
                                                       SigningKeyKind::kEcdsaP256, 1790000000);
  return signer;
}

SignedParts ExtractSignature(const std::vector<unsigned char>& bytes) {
  const std::string text(bytes.begin(), bytes.end());
  // The last occurrence is taken, so the newest signature is the one read.
  const std::size_t at = text.rfind("/ByteRange");
  unsigned long r[4];
  if (at == std::string::npos || std::sscanf(text.c_str() + at, "/ByteRange [%lu %lu %lu %lu]",
                                             &r[0], &r[1], &r[2], &r[3]) != 4)
    throw std::runtime_error("no /ByteRange");
  SignedParts parts;
  parts.content = text.substr(r[0], r[1]) + text.substr(r[2], r[3]);
  // Counts on the first range starting at 0, so that r[1] is the offset of '<'. With [0 100 120
  // 50] the gap is 100 to 119, and the 18 digits start at 101.
  const std::string hex = text.substr(r[1] + 1, r[2] - r[1] - 2);
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
    parts.der.push_back(static_cast<unsigned char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
  // The DER's own length: 30 82 HH LL.
  if (parts.der.size() < 4 || parts.der[0] != 0x30 || parts.der[1] != 0x82)
    throw std::runtime_error("no DER in /Contents");
  // Drops the padding after the DER: length bytes 05 DC give 1500, plus 4 for the header makes
  // 1504.
  parts.der.resize(4 + (parts.der[2] << 8 | parts.der[3]));
  return parts;
}

std::vector<unsigned char> ForgeAndReseal(std::vector<unsigned char> bytes) {
  const std::string text(bytes.begin(), bytes.end());
  // Turns a page size digit into its neighbour, as '2' into '3', so the length and every offset in
  // the file stay as they were.
  bytes[text.find_first_of("123456789", text.find("/MediaBox"))] ^= 0x01;
  Reseal(bytes);
  return bytes;
}

std::vector<unsigned char>* SignedReportSuite::sealed_ = nullptr;
std::vector<unsigned char>* SignedReportSuite::signed_ = nullptr;

void SignedReportSuite::SetUpTestSuite() {
  sealed_ = new std::vector<unsigned char>(MakeSealedReport());
  // Needs sealed_, so it comes second.
  signed_ = new std::vector<unsigned char>(SignSealedReport(*sealed_, TestSigner(), 1797000000));
}

void SignedReportSuite::TearDownTestSuite() {
  delete sealed_;
  delete signed_;
}

// Puts the placeholder back over the old seal first, because SealReport looks for the
// placeholder's key and computes the seal with the placeholder in place.
void Reseal(std::vector<unsigned char>& bytes) {
  const std::string text(bytes.begin(), bytes.end());
  const std::size_t at = text.find(std::string(kSealKey));
  const std::string placeholder = seal_placeholder();
  std::memcpy(bytes.data() + at, placeholder.data(), placeholder.size());
  SealReport(bytes.data(), bytes.size());
}

}  // namespace fm::test
