// Seal and signature joined into one verdict, from a file and from a stream.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "check/CheckReport.h"
#include "identity/SigningIdentity.h"
#include "seal/Seal.h"
#include "seal/Validate.h"
#include "signature/CrcSolver.h"
#include "signature/SignReport.h"
#include "support/HostileReports.h"
#include "support/ScratchDir.h"
#include "support/signing/SignTestSupport.h"

namespace fm {
namespace {

// The verdicts for a file by its path and on standard input; they must agree.
std::pair<ReportCheck, ReportCheck> ByPathAndStream(const std::string& path,
                                                    const ReportCheckOptions& options) {
  const TrustStore trust(options.trust, 1797100000);
#if defined(_WIN32)
  const int fd = ::open(path.c_str(), O_RDONLY | O_BINARY);  // no text-mode reading
#else
  const int fd = ::open(path.c_str(), O_RDONLY);
#endif
  EXPECT_GE(fd, 0);
  const ReportCheck streamed = CheckReportStream(fd, options, trust);
  ::close(fd);
  return {CheckReport(path, options, trust), streamed};
}

// A sealed report with a comment of size bytes before its cross-reference
// table (no object moves), sealed again.
std::vector<unsigned char> Padded(std::vector<unsigned char> bytes, std::size_t size) {
  std::string text = test::Text(bytes);
  const std::size_t xref = text.rfind("\nxref\n") + 1;
  text.insert(xref, "%" + std::string(size, 'x') + "\n");
  const std::size_t startxref = text.rfind("startxref\n") + 10;
  text.replace(startxref, text.find('\n', startxref) - startxref, std::to_string(xref + size + 2));
  bytes = test::Bytes(text);
  test::Reseal(bytes);
  return bytes;
}

// One byte at changed, and four bytes after it so that the seal's CRC stays.
void ChangeKeepingSeal(std::vector<unsigned char>& bytes, std::size_t at) {
  const std::size_t size = bytes.size();
  bytes[at] ^= 0x01;
  std::vector<std::uint32_t> effects;
  for (std::size_t bit = 0; bit < 32; ++bit)
    effects.push_back(
        CrcFlipEffect(static_cast<unsigned char>(1u << (bit % 8)), size - 1 - (at + 1 + bit / 8)));
  const auto chosen = SolveCrcEffects(effects, CrcFlipEffect(0x01, size - 1 - at));
  ASSERT_TRUE(chosen);
  for (std::size_t bit = 0; bit < 32; ++bit)
    if ((*chosen)[bit]) bytes[at + 1 + bit / 8] ^= static_cast<unsigned char>(1u << (bit % 8));
}

TEST(CheckReport, TheVerdictForEachKindOfReport) {
  test::ScratchDir scratch;
  const auto sealed = test::MakeSealedReport();
  const auto signed_bytes = SignSealedReport(sealed, test::TestSigner(), 1797000000);
  const auto forged = test::ForgeAndReseal(signed_bytes);
  const std::string pem = CertificatePem(test::TestSigner().certificate.get());
  const std::string cert = scratch.Write("signer.pem", {pem.begin(), pem.end()});
  // Correctly sealed, but no PDF: nothing in it can be a signature.
  std::vector<unsigned char> notes = test::Bytes("Cold room notes\n" + seal_placeholder() + "\n");
  SealReport(notes.data(), notes.size());
  // A PDF whose structure cannot be followed (its startxref points nowhere),
  // re-sealed: it might hide a signature, so it is not unsigned.
  std::string damaged_text(sealed.begin(), sealed.end());
  const std::size_t number = damaged_text.rfind("startxref\n") + 10;
  damaged_text.replace(number, damaged_text.find('\n', number) - number, "17");
  std::vector<unsigned char> damaged = test::Bytes(damaged_text);
  test::Reseal(damaged);
  // After the signature, a long-term update (a DSS alone), and one dressed as
  // such that also changes the page; both keep the seal.
  const auto long_term = test::AppendDssUpdate(signed_bytes);
  const auto dressed = test::AppendDssUpdate(signed_bytes, "/MediaBox [ 0 0 595 420 ]");

  const ReportCheckOptions plain{{{}, {}, false}, false};
  const ReportCheckOptions required{{{}, {}, false}, true};
  const ReportCheckOptions trusted{{{cert}, {}, false}, true};
  struct Case {
    const char* name;
    const std::vector<unsigned char>& bytes;
    ReportCheckOptions options;
    bool valid;
    const char* reason;
    SignatureStatus status;
  };
  const Case cases[] = {
      {"unsigned", sealed, plain, true, "", SignatureStatus::kNotSigned},
      {"unsigned, signature required", sealed, required, false, "not signed",
       SignatureStatus::kNotSigned},
      {"signed", signed_bytes, plain, true, "", SignatureStatus::kSigned},
      {"signed by no one trusted, signature required", signed_bytes, required, false,
       "signer not trusted: ", SignatureStatus::kSigned},
      {"signed and trusted, signature required", signed_bytes, trusted, true, "",
       SignatureStatus::kSigned},
      {"changed and re-sealed", forged, plain, false,
       "signature does not match: the document was changed after it was signed",
       SignatureStatus::kMismatch},
      {"signed, then a long-term update", long_term, trusted, true, "", SignatureStatus::kSigned},
      {"signed, then a page changed beside a DSS", dressed, plain, false,
       "signature does not match: the document was changed after it was signed: a page was "
       "changed (/MediaBox)",
       SignatureStatus::kMismatch},
      {"sealed, but no PDF", notes, plain, true, "", SignatureStatus::kNotSigned},
      {"a PDF whose structure cannot be read", damaged, plain, false,
       "signature does not match: the document's structure cannot be read",
       SignatureStatus::kMismatch},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto [by_path, streamed] =
        ByPathAndStream(scratch.Write("report.pdf", c.bytes), c.options);
    for (const ReportCheck& check : {by_path, streamed}) {
      EXPECT_EQ(check.seal, ValidationReason::kValid);
      EXPECT_EQ(check.valid, c.valid);
      EXPECT_EQ(check.reason.substr(0, std::string(c.reason).size()), c.reason) << check.reason;
      ASSERT_TRUE(check.signature);
      EXPECT_EQ(check.signature->status, c.status);
    }
  }

  // A broken seal is invalid for the seal's own reason, whatever the signature.
  auto broken = signed_bytes;
  broken[100] ^= 0x01;
  const TrustStore no_trust(plain.trust, 1797100000);
  const ReportCheck check = CheckReport(scratch.Write("broken.pdf", broken), plain, no_trust);
  EXPECT_FALSE(check.valid);
  EXPECT_EQ(check.reason, "seal does not match");
  const ReportCheck missing = CheckReport((scratch / "missing.pdf").string(), plain, no_trust);
  EXPECT_EQ(missing.reason, "not found");
  EXPECT_FALSE(missing.signature);
}

// A signed report larger than a mebibyte is checked over all its bytes: one
// changed far from its end (the seal kept) is refused.
TEST(CheckReport, ALargeSignedReportIsCheckedWhole) {
  test::ScratchDir scratch;
  const auto large = SignSealedReport(Padded(test::MakeSealedReport(), 1200 * 1024),
                                      test::TestSigner(), 1797000000);
  ASSERT_GT(large.size(), std::size_t{1} << 20);
  const ReportCheckOptions plain{{{}, {}, false}, false};
  for (const ReportCheck& check :
       {ByPathAndStream(scratch.Write("large.pdf", large), plain).first,
        ByPathAndStream(scratch.Write("large.pdf", large), plain).second}) {
    EXPECT_TRUE(check.valid) << check.reason;
    ASSERT_TRUE(check.signature);
    EXPECT_EQ(check.signature->status, SignatureStatus::kSigned);
  }
  auto tampered = large;
  ChangeKeepingSeal(tampered, 200 * 1024);
  const auto [by_path, streamed] = ByPathAndStream(scratch.Write("tampered.pdf", tampered), plain);
  for (const ReportCheck& check : {by_path, streamed}) {
    EXPECT_EQ(check.seal, ValidationReason::kValid);
    EXPECT_EQ(check.reason,
              "signature does not match: the document was changed after it was signed");
  }
}

// The file is opened once: replaced after that, the verdict, the signature and
// the details shown are all still those of the file that was opened.
TEST(CheckReport, OneOpenFileForEveryVerdict) {
  test::ScratchDir scratch;
  const auto signed_bytes =
      SignSealedReport(test::MakeSealedReport(), test::TestSigner(), 1797000000);
  const std::string path = scratch.Write("report.pdf", signed_bytes);
  const std::string forged = scratch.Write("forged.pdf", test::ForgeAndReseal(signed_bytes));
  const ReportCheckOptions plain{{{}, {}, false}, false};
  const TrustStore no_trust(plain.trust, 1797100000);

  ValidationReason reason = ValidationReason::kReadError;
  auto file = OpenReportFile(path, &reason);
  ASSERT_TRUE(file);
  // Windows refuses to replace a file while it is open for reading; Linux
  // replaces the name, and the open file stays what it was.
  std::error_code refused;
  std::filesystem::rename(forged, path, refused);
#if !defined(_WIN32)
  ASSERT_FALSE(refused) << refused.message();
#endif
  const ReportCheck opened = CheckOpenedReport(*file, plain, no_trust);
  EXPECT_TRUE(opened.valid) << opened.reason;
  ASSERT_TRUE(opened.signature);
  EXPECT_EQ(opened.signature->status, SignatureStatus::kSigned);
  EXPECT_FALSE(opened.info.number.empty());
  EXPECT_TRUE(opened.info.created);

  if (refused) {
    file.reset();
    std::filesystem::rename(forged, path);
  }
  // The path names the forgery now, and that is what a new check sees.
  const ReportCheck replaced = CheckReport(path, plain, no_trust);
  EXPECT_FALSE(replaced.valid);
  EXPECT_EQ(replaced.reason,
            "signature does not match: the document was changed after it was signed");
}

// Files made to exhaust the reader (see HostileReports.h): each ends with a
// verdict, the one its structure deserves; what each costs is the hostile
// benchmark's.
TEST(CheckReport, FilesMadeToExhaustTheReaderEndWithAVerdict) {
  namespace hostile = test::hostile;
  test::ScratchDir scratch;
  const std::string report = test::Text(test::MakeSealedReport());
  const std::string structure =
      "signature does not match: the document's structure cannot be read: ";
  const std::string too_many_rows =
      structure + "the cross-reference sections list more objects than the file holds";
  const std::string more_sections = structure + "more than 64 cross-reference sections";
  const struct {
    const char* name;
    std::string bytes;
    std::string reason;  // empty: valid and not signed
  } cases[] = {
      {"an xref stream of 64 MiB of zeros claiming 67108863 rows",
       hostile::HugeXrefStream(report, 67108863, 64 << 20), too_many_rows},
      {"four of them", hostile::HugeXrefStream(report, 67108863, 64 << 20, 4), too_many_rows},
      {"a stream of zeros far longer than the rows it claims",
       hostile::HugeXrefStream(report, 200, 8 << 20), ""},
      {"a table claiming 67108863 rows", hostile::HugeTableCount(report, 67108863),
       structure + "a cross-reference table cannot be read"},
      {"a table of one row whose trailer claims /Size 4294967295",
       hostile::HugeSize(report, 4294967295u, false), ""},
      {"an xref stream of one row claiming /Size 4294967295",
       hostile::HugeSize(report, 4294967295u, true), ""},
      {"9,999 kids that are one 3 MB dictionary, seen by 64 revisions",
       hostile::ManyKids(report, 9999, 3 << 20, 63),
       structure + "object 903 0 cannot be read within 256 KiB"},
      {"the same with a dictionary of 200 KB", hostile::ManyKids(report, 9999, 200 << 10, 63), ""},
      {"the same with one revision more", hostile::ManyKids(report, 9999, 1 << 10, 64),
       more_sections},
      {"65 sections", hostile::ManySections(report, 64), more_sections},
      {"64 sections", hostile::ManySections(report, 63), ""},
      {"kids 20 deep", hostile::DeepKids(report, 20),
       structure + "the form's fields nest too deep"},
      {"kids 16 deep", hostile::DeepKids(report, 16), ""},
      {"10,001 fields", hostile::ManyFields(report, 10001), too_many_rows},
      {"10,001 fields in a file of 12 MiB",
       hostile::ManyFields(hostile::GenuineOfSize(report, 12 << 20), 10001),
       structure + "the form has more than 10000 fields"},
      {"1,000 fields", hostile::ManyFields(report, 1000), too_many_rows},
      {"300 fields", hostile::ManyFields(report, 300), ""},
      {"an object stream claiming 200,000 objects", hostile::ObjectStreamOf(report, 200000),
       too_many_rows},
      {"an object stream of 100 objects", hostile::ObjectStreamOf(report, 100), ""},
  };
  const ReportCheckOptions plain{{{}, {}, false}, false};
  const TrustStore no_trust(plain.trust, 1797100000);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const ReportCheck check =
        CheckReport(scratch.Write("hostile.pdf", test::Bytes(c.bytes)), plain, no_trust);
    EXPECT_EQ(check.seal, ValidationReason::kValid);
    EXPECT_EQ(check.valid, c.reason.empty());
    EXPECT_EQ(check.reason, c.reason);
    ASSERT_TRUE(check.signature);
    EXPECT_EQ(check.signature->status,
              c.reason.empty() ? SignatureStatus::kNotSigned : SignatureStatus::kMismatch);
  }
}

// The seal is checked first: a file without the seal of its bytes is invalid
// for that reason, and its structure is not looked at.
TEST(CheckReport, AFileWithoutItsSealIsNotWalked) {
  test::ScratchDir scratch;
  const std::string hostile =
      test::hostile::ManyKids(test::Text(test::MakeSealedReport()), 9999, 1 << 20, 63);
  std::string mismatch = hostile;
  mismatch[mismatch.size() - 20] ^= 0x01;
  std::string no_seal = hostile;
  no_seal.replace(no_seal.find(std::string(kSealKey)), kSealKey.size(), "/Validatx");
  const ReportCheckOptions plain{{{}, {}, false}, false};
  const TrustStore no_trust(plain.trust, 1797100000);
  for (const auto& [bytes, reason] :
       {std::pair{mismatch, "seal does not match"}, std::pair{no_seal, "no seal"}}) {
    const auto [by_path, streamed] =
        ByPathAndStream(scratch.Write("x.pdf", test::Bytes(bytes)), plain);
    for (const ReportCheck& check : {by_path, streamed}) {
      EXPECT_FALSE(check.valid);
      EXPECT_EQ(check.reason, reason);
      EXPECT_FALSE(check.signature) << "the structure was walked";
    }
  }
}

// The released version's reports (tests/data/released-1.0.129), judged at
// pinned times: the seal holds at any time; the signature is trusted through
// the issuer kept beside them from its signing time on while the certificates
// (2026-01-01 to 2126-01-01) are valid, and is only not trusted outside that.
// The same reports through the real frostmark-cli: ReleasedReports.
TEST(CheckReport, TheReleasedReportsAtPinnedTimes) {
  const std::filesystem::path released =
      std::filesystem::path(FROSTMARK_TEST_DATA) / "released-1.0.129";
  const test::ScratchDir scratch;
  const std::filesystem::path issuer = scratch / "issuer.pem";
  std::filesystem::copy_file(released / "issuer.pem", issuer);
  // Nobody else may change a trusted file, whatever the checkout's umask.
  std::filesystem::permissions(
      issuer, std::filesystem::perms::group_write | std::filesystem::perms::others_write,
      std::filesystem::perm_options::remove);
  ReportCheckOptions options;
  options.trust.files = {issuer};
  const struct {
    std::time_t now;
    bool trusted;
  } times[] = {
      {1799107200, true},   // 2027-01-05, the day after it was signed
      {4920220800, true},   // 2125-12-01
      {4922985600, false},  // 2126-01-02: the certificates have expired
      {1798502400, false},  // 2026-12-29: before its signing time
  };
  for (const auto& at : times) {
    SCOPED_TRACE(at.now);
    const TrustStore trust(options.trust, at.now);
    const ReportCheck plain = CheckReport((released / "unsigned.pdf").string(), options, trust);
    EXPECT_EQ(plain.seal, ValidationReason::kValid);
    EXPECT_TRUE(plain.valid) << plain.reason;
    ASSERT_TRUE(plain.signature);
    EXPECT_EQ(plain.signature->status, SignatureStatus::kNotSigned);

    const ReportCheck check = CheckReport((released / "signed.pdf").string(), options, trust);
    EXPECT_EQ(check.seal, ValidationReason::kValid);
    EXPECT_TRUE(check.valid) << check.reason;
    ASSERT_TRUE(check.signature);
    EXPECT_EQ(check.signature->status, SignatureStatus::kSigned) << check.signature->problem;
    EXPECT_EQ(check.signature->subject, "O=Frostmark Test, CN=Cold room 7");
    EXPECT_EQ(check.signature->fingerprint,
              "F1:E2:55:DE:14:AD:8E:3E:1B:63:E2:19:E5:8D:C9:A2:CE:7D:E7:BF:9F:DA:E2:63:D7:57:B4:89:"
              "59:D2:36:79");
    EXPECT_EQ(check.signature->time, "2027-01-04 10:54:17 UTC");
    EXPECT_EQ(check.signature->trusted, at.trusted) << check.signature->problem;
  }
}

}  // namespace
}  // namespace fm
