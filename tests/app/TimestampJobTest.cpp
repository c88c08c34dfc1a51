// The desktop's job with a time-stamping authority: a TSA that does not
// answer costs the report nothing but its timestamp and the message after
// saving says so in the language of the messages; a timestamped report's
// verdict box names the trusted time and the TSA.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/Job.h"
#include "identity/SigningIdentity.h"
#include "sim/Scenario.h"
#include "sim/SimulatedBus.h"
#include "support/FixedLocaleClock.h"
#include "support/ScratchDir.h"
#include "support/ScriptedUserServices.h"
#include "support/TestTsa.h"
#include "support/WatchedBus.h"
#include "support/signing/SignTestSupport.h"

namespace fm {
namespace {

namespace fs = std::filesystem;

// User services that also keep the verdict boxes' details.
class Recorder final : public UserServices {
 public:
  void ShowMessage(const std::string& text) override { scripted.ShowMessage(text); }
  void ShowVerdict(const std::string& text, VerdictMark, const std::string&,
                   const std::string& details) override {
    boxes.push_back(text + "\n" + details);
  }
  bool ExecuteSaveDialog(TSaveDialog& dialog) override {
    return scripted.ExecuteSaveDialog(dialog);
  }
  bool OpenDocument(const std::string& path) override { return scripted.OpenDocument(path); }
  test::ScriptedUserServices scripted;
  std::vector<std::string> boxes;
};

class TimestampJobTest : public ::testing::Test {
 protected:
  // Makes a report with the stored identity asking url, in language, as path.
  JobOutcome MakeReport(const std::string& url, int language, const std::string& path,
                        Recorder& user) {
    StoreTimestampUrl(folder_.string(), url);
    SimulatedBus sim(BuiltinScenario());
    // A real indicator to the job: a simulated one's report is never signed.
    test::WatchedBus bus(sim);
    bus.as_real_indicator = true;
    JobRequest request =
        ReportRequest({ReportTarget::Kind::kPath, path, false, nullptr, false}, language);
    request.sign = true;
    request.signing_folder = folder_.string();
    return HeadlessJob(user, clock_, &bus, request).Run();
  }
  void SetUp() override { StoreSigningKey(test::TestSigner(), folder_.string()); }

  test::TestTsa tsa_;
  test::ScratchDir scratch_;
  fs::path folder_ = scratch_ / "signing";
  test::FixedLocaleClock clock_;
};

TEST_F(TimestampJobTest, AnUnansweringTsaIsToldAfterSavingInTheUsersLanguage) {
  const struct {
    int language;
    const char* says;
    const char* why;
  } kCases[] = {
      {kEnglish, "The report is signed without a timestamp: ", "HTTP status 503"},
      {kRussian, "Отчет подписан без метки времени: ", "ответила кодом HTTP 503"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.language);
    Recorder user;
    const std::string path = (scratch_ / ("r" + std::to_string(c.language) + ".pdf")).string();
    const JobOutcome outcome = MakeReport(tsa_.Url("/status/503"), c.language, path, user);
    ASSERT_EQ(outcome.report.status, SaveOutcome::Status::kSaved) << outcome.report.error;
    EXPECT_TRUE(fs::exists(path));
    ASSERT_FALSE(user.scripted.messages.empty());
    const std::string& shown = user.scripted.messages.back();
    EXPECT_EQ(shown.find(c.says), 0u) << shown;
    EXPECT_NE(shown.find(c.why), std::string::npos) << shown;
    EXPECT_NE(shown.find("frostmark-cli timestamp " + path), std::string::npos) << shown;
  }
}

TEST_F(TimestampJobTest, TheVerdictBoxNamesTheTrustedTime) {
  Recorder user;
  const std::string path = (scratch_ / "stamped.pdf").string();
  const JobOutcome made = MakeReport(tsa_.Url("/"), kEnglish, path, user);
  ASSERT_EQ(made.report.status, SaveOutcome::Status::kSaved) << made.report.error;
  EXPECT_EQ(made.timestamp_notice, "");
  for (const std::string& message : user.scripted.messages)
    EXPECT_EQ(message.find("timestamp"), std::string::npos) << message;

  const std::string pem = CertificatePem(test::TestSigner().certificate.get());
  JobRequest request = ValidateRequest({{path}});
  request.check.trust.files = {scratch_.Write("signer.pem", {pem.begin(), pem.end()}),
                               tsa_.RootCertificate()};
  clock_.now = std::time(nullptr) + 3600;
  HeadlessJob(user, clock_, nullptr, request).Run();
  ASSERT_EQ(user.boxes.size(), 1u);
  EXPECT_NE(user.boxes[0].find("\nSignature trusted\n"), std::string::npos) << user.boxes[0];
  EXPECT_NE(user.boxes[0].find("\nvalid when timestamped at "), std::string::npos) << user.boxes[0];
  EXPECT_NE(user.boxes[0].find(" UTC by \"CN=Test TSA tsa, O=Frostmark Tests\""), std::string::npos)
      << user.boxes[0];
}

}  // namespace
}  // namespace fm
