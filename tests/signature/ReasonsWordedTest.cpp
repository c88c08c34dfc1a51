// Every reason a person can meet when a signature is judged has its words in
// both languages: signed reports damaged byte by byte (the signature's
// update, its CMS, the structure it stands in), cut short, built to hurt the
// reader, carrying a bad timestamp, judged with and without trust and after
// the certificate ended. A reason given as English words alone fails here.
#include <gtest/gtest.h>

#include <ctime>
#include <set>
#include <string>

#include "identity/SigningIdentity.h"
#include "resources/Languages.h"
#include "signature/SignReport.h"
#include "signature/VerifySignature.h"
#include "support/HostileReports.h"
#include "support/signing/SignTestSupport.h"

namespace fm {
namespace {

using test::Text;

// After the test report's signing time, and long after its certificate ended.
constexpr std::time_t kNow = 1797100000;
constexpr std::time_t kCenturyLater = kNow + 100LL * 365 * 86400;

class ReasonsWordedTest : public test::SignedReportSuite {
 protected:
  // Judges bytes; every problem it states must be worded, in Russian too.
  void Judge(const std::string& bytes, const std::string& what, std::time_t now = kNow,
             TrustSettings trust = {{}, {}, false}) {
    const TrustStore store(std::move(trust), now);
    const SignatureCheck check = CheckSignatureBytes(bytes, store);
    EXPECT_TRUE(ProblemsWorded(check))
        << what << ": \"" << check.problem << "\" / \"" << check.timestamp_problem << "\"";
    if (!check.problem.empty()) {
      met_.insert(check.problem_reason.English());
      EXPECT_NE(ProblemIn(check, kRussian), check.problem) << what;
    }
  }
  std::set<std::string> met_;
};

// Each byte of the signature's update (its dictionaries, its cross-reference
// section and trailer, the signature's hex digits at a stride) and of the
// first revision's table and trailer, changed to characters that matter to
// a PDF reader or a DER decoder.
TEST_F(ReasonsWordedTest, ASignedReportChangedByteByByte) {
  const std::string sealed = Text(*sealed_);
  const std::string original = Text(*signed_);
  const std::size_t update = sealed.size();
  const std::size_t first_table = sealed.rfind("xref");
  const std::size_t contents = original.find("/Contents <", update) + 11;
  const std::size_t contents_end = original.find('>', contents);
  for (std::size_t at = first_table; at < original.size(); ++at) {
    // Inside the signature's digits, every 97th, and its first bytes each.
    if (at >= update && at > contents + 400 && at < contents_end && (at - contents) % 97 != 0)
      continue;
    if (at < update && at > first_table + 64 && sealed.find("trailer", first_table) > at &&
        (at - first_table) % 13 != 0)
      continue;
    for (const char c : {'0', '9', ' ', 'x', '<', '/', 'F'}) {
      if (original[at] == c) continue;
      std::string changed = original;
      changed[at] = c;
      Judge(changed, "byte " + std::to_string(at) + " made '" + std::string(1, c) + "'");
    }
  }
  // Cut short anywhere after the first revision.
  for (std::size_t size = update; size < original.size(); size += 61)
    Judge(original.substr(0, size), "cut to " + std::to_string(size));
  // The walk reaches reasons of the structure, of the form and of the CMS.
  EXPECT_GT(met_.size(), 10u) << "the damage reaches too few reasons to show anything";
}

TEST_F(ReasonsWordedTest, ReportsBuiltToHurtTheReader) {
  const std::string original = Text(*signed_);
  namespace hostile = test::hostile;
  Judge(hostile::ManySections(original, 200), "many sections");
  Judge(hostile::DeepKids(original, 200), "deep kids");
  Judge(hostile::ManyFields(original, 20000), "many fields");
  Judge(hostile::HugeTableCount(original, 1u << 30), "huge table");
  Judge(hostile::HugeXrefStream(original, 1u << 30, 1u << 20), "huge xref stream");
  Judge(hostile::ObjectStreamOf(original, 1u << 21), "crowded object stream");
  Judge(test::Text(test::ForgeAndReseal(*signed_)), "forged");
}

TEST_F(ReasonsWordedTest, TrustAndTimestamps) {
  const std::string original = Text(*signed_);
  Judge(original, "nobody trusted");
  Judge(original, "a century later", kCenturyLater);
  // A token that is none breaks the signature; the program's own signature of
  // the report with it.
  const SignatureTimestamper garbage = [](std::span<const unsigned char>, Reason&) {
    return std::optional<std::vector<unsigned char>>({0x30, 0x03, 0x02, 0x01, 0x07});
  };
  Reason problem;
  const auto stamped =
      SignSealedReport(*sealed_, test::TestSigner(), 1797000000, {}, &garbage, &problem);
  Judge(Text(stamped), "a token that is none");
}

}  // namespace
}  // namespace fm
