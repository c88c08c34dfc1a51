// The job with signing: a report request with a signer saves the signed report,
// a signer that fails saves nothing; a validation shows the signer, or why the
// signature fails, below the unchanged verdict.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "../sign/SignTestSupport.h"
#include "app/Job.h"
#include "app/ResultCode.h"
#include "seal/Validate.h"
#include "sign/SignReport.h"
#include "sign/SigningIdentity.h"
#include "sign/VerifySignature.h"
#include "sim/Scenario.h"
#include "sim/SimulatedBus.h"
#include "support/FixedLocaleClock.h"
#include "support/ScratchDir.h"
#include "support/ScriptedUserServices.h"

namespace fm {
namespace {

namespace fs = std::filesystem;

// User services that also keep what each verdict box would show.
class VerdictRecorder final : public UserServices {
 public:
  struct Verdict {
    std::string text;
    bool valid;
    std::string details;
  };
  std::vector<Verdict> verdicts;
  void ShowMessage(const std::string& text) override { scripted.ShowMessage(text); }
  void ShowVerdict(const std::string& text, bool valid, const std::string&,
                   const std::string& details) override {
    verdicts.push_back({text, valid, details});
  }
  bool ExecuteSaveDialog(TSaveDialog& dialog) override {
    return scripted.ExecuteSaveDialog(dialog);
  }
  bool OpenDocument(const std::string& path) override { return scripted.OpenDocument(path); }
  test::ScriptedUserServices scripted;
};

// The request only says "sign with the stored identity"; the job finds it: a
// usable one signs, none leaves the report unsigned, a broken one ends the job
// before the indicator is read, with the "cannot be signed" box and no file.
TEST(SigningJob, TheJobSignsWithTheStoredIdentityOrMakesNoReport) {
  test::ScratchDir scratch;
  const test::FixedLocaleClock clock;
  const fs::path stored = scratch / "stored", none = scratch / "none", broken = scratch / "broken";
  StoreSigningKey(test::TestSigner(), stored);
  fs::create_directories(broken);
  std::ofstream(SigningIdentityFile(broken)) << "-----BEGIN PRIVATE KEY-----\nbroken\n";
  const struct {
    const fs::path& folder;
    SignatureStatus signature;  // of the saved report; kMismatch: none saved
  } cases[] = {
      {stored, SignatureStatus::kSigned},
      {none, SignatureStatus::kNotSigned},
      {broken, SignatureStatus::kMismatch},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.folder.filename().string());
    SimulatedBus sim(BuiltinScenario());
    VerdictRecorder user;
    const std::string path =
        (c.folder.parent_path() / (c.folder.filename().string() + ".pdf")).string();
    JobRequest request = ReportRequest({ReportTarget::Kind::kPath, path, false, nullptr, false});
    request.sign = true;
    request.signing_folder = c.folder;
    const JobOutcome outcome = HeadlessJob(user, clock, &sim, request).Run();
    if (c.signature == SignatureStatus::kMismatch) {
      EXPECT_EQ(outcome.failure.kind, JobFailure::Kind::kCannotSign);
      ASSERT_EQ(user.scripted.messages.size(), 1u);
      EXPECT_EQ(user.scripted.messages[0].rfind("The report cannot be signed", 0), 0u)
          << user.scripted.messages[0];
      EXPECT_NE(user.scripted.messages[0].find(outcome.failure.message), std::string::npos);
      EXPECT_TRUE(sim.Traffic().empty());
      EXPECT_FALSE(fs::exists(path));
      continue;
    }
    EXPECT_FALSE(outcome.failure) << outcome.failure.message;
    ASSERT_EQ(outcome.report.status, SaveOutcome::Status::kSaved) << outcome.report.error;
    EXPECT_EQ(CheckReportFile(path), ValidationReason::kValid);
    EXPECT_EQ(CheckSignatureFile(path, {{}, {}, false}).status, c.signature);
  }
}

TEST(SigningJob, TheVerdictBoxNamesTheSigner) {
  test::ScratchDir scratch;
  const auto sealed = test::MakeSealedReport();
  const auto signed_bytes = SignSealedReport(sealed, test::TestSigner(), 1797000000);
  const auto forged = test::ForgeAndReseal(signed_bytes);
  const std::string unsigned_path = scratch.Write("unsigned.pdf", sealed);
  const std::string signed_path = scratch.Write("signed.pdf", signed_bytes);
  const std::string forged_path = scratch.Write("forged.pdf", forged);

  // The signature's lines in the language of the messages.
  const struct {
    int language;
    const char* valid;
    const char* invalid;
    const char* signer;
    const char* mismatch;
  } cases[] = {
      {kEnglish, "Validation successfull!", "The report is invalid!",
       "\nsigned by CN=Cold room 3, O=Frostmark Test (SHA-256 ",
       "signature does not match: the document was changed after it was signed"},
      {kRussian, "Валидация пройдена успешно!", "Ошибка валидации отчета!",
       "\nподписан: CN=Cold room 3, O=Frostmark Test (SHA-256 ",
       "подпись не соответствует файлу: the document was changed after it was signed"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.language);
    VerdictRecorder user;
    const test::FixedLocaleClock clock;
    const JobOutcome outcome =
        HeadlessJob(user, clock, nullptr,
                    ValidateRequest({{unsigned_path}, {signed_path}, {forged_path}}, c.language))
            .Run();
    EXPECT_EQ(outcome.result_code, kResultInvalid);
    ASSERT_EQ(user.verdicts.size(), 3u);
    EXPECT_EQ(user.verdicts[0].text, c.valid);
    EXPECT_EQ(user.verdicts[0].details.find("SHA-256"), std::string::npos)
        << user.verdicts[0].details;
    EXPECT_EQ(user.verdicts[1].text, c.valid);
    EXPECT_NE(user.verdicts[1].details.find(c.signer), std::string::npos)
        << user.verdicts[1].details;
    EXPECT_EQ(user.verdicts[2].text, c.invalid);
    EXPECT_FALSE(user.verdicts[2].valid);
    EXPECT_NE(user.verdicts[2].details.find(c.mismatch), std::string::npos)
        << user.verdicts[2].details;
  }
}

}  // namespace
}  // namespace fm
