// Helpers of the signing tests.
#include "SignTestSupport.h"

#include <cstdio>
#include <cstring>
#include <stdexcept>

#include "identity/SigningIdentity.h"
#include "model/Defaults.h"
#include "platform/Hex.h"
#include "report/ComposeReport.h"
#include "report/SaveReport.h"
#include "seal/Seal.h"
#include "seal/Validate.h"
#include "signature/CrcSolver.h"
#include "signature/SignReport.h"
#include "support/ReportFixture.h"

namespace fm::test {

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
  static const SigningKey signer = CreateSelfSignedKey("CN=Cold room 3,O=Frostmark Test", 3650,
                                                       SigningKeyKind::kEcdsaP256, 1790000000);
  return signer;
}

SignedParts ExtractSignature(const std::vector<unsigned char>& bytes) {
  const std::string text(bytes.begin(), bytes.end());
  const std::size_t at = text.rfind("/ByteRange");
  unsigned long r[4];
  if (at == std::string::npos || std::sscanf(text.c_str() + at, "/ByteRange [%lu %lu %lu %lu]",
                                             &r[0], &r[1], &r[2], &r[3]) != 4)
    throw std::runtime_error("no /ByteRange");
  SignedParts parts;
  parts.content = text.substr(r[0], r[1]) + text.substr(r[2], r[3]);
  const std::string hex = text.substr(r[1] + 1, r[2] - r[1] - 2);
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
    parts.der.push_back(static_cast<unsigned char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
  // The DER's own length: 30 82 HH LL.
  if (parts.der.size() < 4 || parts.der[0] != 0x30 || parts.der[1] != 0x82)
    throw std::runtime_error("no DER in /Contents");
  parts.der.resize(4 + (parts.der[2] << 8 | parts.der[3]));
  return parts;
}

std::vector<unsigned char> ForgeAndReseal(std::vector<unsigned char> bytes) {
  const std::string text(bytes.begin(), bytes.end());
  bytes[text.find_first_of("123456789", text.find("/MediaBox"))] ^= 0x01;
  Reseal(bytes);
  return bytes;
}

std::vector<unsigned char>* SignedReportSuite::sealed_ = nullptr;
std::vector<unsigned char>* SignedReportSuite::signed_ = nullptr;

void SignedReportSuite::SetUpTestSuite() {
  sealed_ = new std::vector<unsigned char>(MakeSealedReport());
  signed_ = new std::vector<unsigned char>(SignSealedReport(*sealed_, TestSigner(), 1797000000));
}

void SignedReportSuite::TearDownTestSuite() {
  delete sealed_;
  delete signed_;
}

void Reseal(std::vector<unsigned char>& bytes) {
  const std::string text(bytes.begin(), bytes.end());
  const std::size_t at = text.find(std::string(kSealKey));
  const std::string placeholder = seal_placeholder();
  std::memcpy(bytes.data() + at, placeholder.data(), placeholder.size());
  SealReport(bytes.data(), bytes.size());
}

std::string Text(const std::vector<unsigned char>& bytes) { return {bytes.begin(), bytes.end()}; }
std::vector<unsigned char> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

void FixOffsets(std::string& text) {
  const std::size_t xref = text.rfind("\nxref\n") + 1;
  // Rows "N 1\n0000000000 00000 n\r\n", one subsection per object.
  for (std::size_t at = xref + 5; at < text.size();) {
    const std::size_t line_end = text.find('\n', at);
    const std::string head = text.substr(at, line_end - at);
    if (head.size() < 3 || head.substr(head.size() - 2) != " 1") break;
    const std::string number = head.substr(0, head.size() - 2);
    at = line_end + 1 + 20;
    if (number == "0") continue;  // the free head of the list
    const std::size_t object = text.rfind("\n" + number + " 0 obj", xref) + 1;
    char row[32];
    std::snprintf(row, sizeof row, "%010zu", object);
    text.replace(line_end + 1, 10, row);
  }
  const std::size_t startxref = text.rfind("startxref\n") + 10;
  text.replace(startxref, text.find('\n', startxref) - startxref, std::to_string(xref));
}

std::pair<std::size_t, std::size_t> CoverAllBut(std::string& text, std::size_t sig) {
  // "/ByteRange [", however its name is written.
  const std::size_t range = text.find("ange [", sig) + 5;
  const std::size_t range_end = text.find('\n', range);
  const std::size_t contents = text.find('<', text.find("/Contents", range));
  const std::size_t contents_end = text.find('>', contents) + 1;
  std::string ranges = "[0 " + std::to_string(contents) + " " + std::to_string(contents_end) + " " +
                       std::to_string(text.size() - contents_end) + "]";
  ranges.resize(range_end - range, ' ');
  text.replace(range, ranges.size(), ranges);
  return {contents, contents_end};
}

void SignPrepared(std::string& text) {
  const auto [contents, contents_end] = CoverAllBut(text, text.rfind("ange ["));
  const CadesSignature cms =
      MakeCadesSignature(TestSigner(), text.substr(0, contents) + text.substr(contents_end));
  const std::string hex = HexBytesUpper(cms.der);
  if (hex.size() > contents_end - contents - 2) throw std::runtime_error("no room to sign");
  text.replace(contents + 1, hex.size(), hex);
}

void KeepSeal(std::vector<unsigned char>& bytes, std::uint32_t crc) {
  bytes.insert(bytes.end(), 4, '\0');
  KeepSealAt(bytes, crc, bytes.size() - 4);
}

void KeepSealAt(std::vector<unsigned char>& bytes, std::uint32_t crc, std::size_t at) {
  const std::size_t after = bytes.size() - at - 4;
  std::vector<std::uint32_t> effects;
  for (int bit = 0; bit < 32; ++bit)
    effects.push_back(
        CrcFlipEffect(static_cast<unsigned char>(1u << (bit % 8)), after + 3 - bit / 8));
  ReportValidator validator;
  validator.Feed(bytes.data(), bytes.size());
  const auto chosen = SolveCrcEffects(effects, crc ^ validator.Crc());
  if (!chosen) throw std::runtime_error("the seal cannot be kept");
  for (int bit = 0; bit < 32; ++bit)
    if ((*chosen)[static_cast<std::size_t>(bit)])
      bytes[at + static_cast<std::size_t>(bit / 8)] ^= static_cast<unsigned char>(1u << (bit % 8));
}

std::vector<unsigned char> AppendDssUpdate(const std::vector<unsigned char>& report,
                                           const std::string& page_entry) {
  std::string text(report.begin(), report.end());
  const std::size_t trailer = text.rfind("trailer");
  auto value = [&text, trailer](const std::string& key) {
    const std::size_t at = text.find("\n" + key + " ", trailer) + key.size() + 2;
    return text.substr(at, text.find('\n', at) - at);
  };
  auto body = [&text](const std::string& number) {
    const std::size_t at = text.rfind("\n" + number + " 0 obj\n") + number.size() + 8;
    return text.substr(at, text.find("\nendobj", at) - at);
  };
  const std::string size = value("/Size"), info = value("/Info");
  const std::string root = value("/Root").substr(0, value("/Root").find(' '));
  const std::size_t startxref = text.rfind("startxref\n") + 10;
  const std::string prev = text.substr(startxref, text.find('\n', startxref) - startxref);
  const auto dss = std::stoul(size);
  std::string catalog = body(root);
  if (const std::size_t at = catalog.find("\n/DSS "); at != std::string::npos)
    catalog.erase(at, catalog.find('\n', at + 1) - at);
  catalog.insert(catalog.rfind(">>"), "/DSS " + size + " 0 R\n");
  std::vector<std::pair<std::string, std::string>> objects = {
      {root, catalog},
      {size, "<< /Type /DSS /Certs [" + std::to_string(dss + 1) + " 0 R] >>"},
      {std::to_string(dss + 1), "<< /Length 4 >>\nstream\nSEAL\nendstream"},
  };
  if (!page_entry.empty()) {
    const std::size_t type = text.rfind("\n/Type /Page\n");
    const std::size_t head = text.rfind("\n", text.rfind(" 0 obj", type) - 1) + 1;
    const std::string page = text.substr(head, text.find(' ', head) - head);
    std::string dict = body(page);
    const std::string key = page_entry.substr(0, page_entry.find(' '));
    const std::size_t at = dict.find("\n" + key + " ") + 1;
    dict.replace(at, dict.find('\n', at) - at, page_entry);
    objects.emplace_back(page, dict);
  }
  std::string rows;
  for (const auto& [number, dict] : objects) {
    char row[32];
    std::snprintf(row, sizeof row, "%010zu 00000 n\r\n", text.size());
    rows += number + " 1\n" + row;
    text += number + " 0 obj\n" + dict + "\nendobj\n";
  }
  const std::size_t seal_at = text.rfind("SEAL");
  const std::size_t xref = text.size();
  text += "xref\n0 1\n0000000000 65535 f\r\n" + rows + "trailer\n<<\n/Size " +
          std::to_string(dss + 2) + "\n/Root " + root + " 0 R\n/Info " + info + "\n/Prev " + prev +
          "\n>>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
  std::vector<unsigned char> bytes(text.begin(), text.end());
  ReportValidator validator;
  validator.Feed(report.data(), report.size());
  KeepSealAt(bytes, validator.Crc(), seal_at);
  return bytes;
}

}  // namespace fm::test
