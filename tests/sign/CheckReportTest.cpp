// Seal and signature joined into one verdict, from a file and from a stream.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include "SignTestSupport.h"
#include "sign/CheckReport.h"
#include "sign/SignReport.h"
#include "sign/SigningIdentity.h"
#include "support/ScratchDir.h"

namespace fm {
namespace {

// Runs reports that are unsigned, signed, or forged and sealed again through the check under three
// sets of options, and compares verdict, reason and signature status. Each case is written to disk
// and checked by path and by open descriptor, and both results must meet the same expectations. A
// broken seal and a missing file follow separately, since there the check ends before the
// signature decides anything.
TEST(CheckReport, TheVerdictForEachKindOfReport) {
  test::ScratchDir scratch;
  const auto sealed = test::MakeSealedReport();
  // Signed 100000 seconds before the time given to the trust stores below, so validation happens
  // after signing.
  const auto signed_bytes = SignSealedReport(sealed, test::TestSigner(), 1797000000);
  // The forged copy has a correct seal again, so only the signature can reveal the change.
  const auto forged = test::ForgeAndReseal(signed_bytes);
  const std::string pem = CertificatePem(test::TestSigner().certificate.get());
  const std::string cert = scratch.Write("signer.pem", {pem.begin(), pem.end()});

  // The last flag makes a signature required; the inner braces are the trust settings, with
  // certificate files first.
  const ReportCheckOptions plain{{{}, {}, false}, false};
  const ReportCheckOptions required{{{}, {}, false}, true};
  const ReportCheckOptions trusted{{{cert}, {}, false}, true};
  struct Case {
    const char* name;
    // A reference, so the vectors above must outlive the table.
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
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = scratch.Write("report.pdf", c.bytes);
    const int fd = ::open(path.c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    // Built anew for each case because the trusted files differ between the options.
    const TrustStore trust(c.options.trust, 1797100000);
    const ReportCheck streamed = CheckReportStream(fd, c.options, trust);
    ::close(fd);
    for (const ReportCheck& check : {CheckReport(path, c.options, trust), streamed}) {
      EXPECT_EQ(check.seal, ValidationReason::kValid);
      EXPECT_EQ(check.valid, c.valid);
      // Only the beginning is compared, since "signer not trusted: " is followed by a detail that
      // the table leaves open.
      EXPECT_EQ(check.reason.substr(0, std::string(c.reason).size()), c.reason) << check.reason;
      // An unsigned report also carries a signature result, with status kNotSigned; the next line
      // dereferences it.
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
  // A file that cannot be found yields no signature result at all, unlike an unsigned one.
  EXPECT_FALSE(missing.signature);
}

}  // namespace
}  // namespace fm
