// The job with signing: a report request with a signer saves the signed report,
// a signer that fails saves nothing; a validation shows the signer, or why the
// signature fails, below the unchanged verdict.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "app/Job.h"
#include "app/ResultCode.h"
#include "check/CheckReport.h"
#include "identity/SigningIdentity.h"
#include "seal/Validate.h"
#include "signature/SignReport.h"
#include "sim/Scenario.h"
#include "sim/SimulatedBus.h"
#include "support/FixedLocaleClock.h"
#include "support/ScratchDir.h"
#include "support/ScriptedUserServices.h"
#include "support/WatchedBus.h"
#include "support/signing/SignTestSupport.h"

namespace fm {
namespace {

namespace fs = std::filesystem;

// User services that also keep what each verdict box would show.
class VerdictRecorder final : public UserServices {
 public:
  struct Verdict {
    std::string text;
    VerdictMark mark;
    std::string details;
  };
  std::vector<Verdict> verdicts;
  void ShowMessage(const std::string& text) override { scripted.ShowMessage(text); }
  void ShowVerdict(const std::string& text, VerdictMark mark, const std::string&,
                   const std::string& details) override {
    verdicts.push_back({text, mark, details});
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
  StoreSigningKey(test::TestSigner(), stored.string());
  fs::create_directories(broken);
  std::ofstream(SigningIdentityFile(broken.string())) << "-----BEGIN PRIVATE KEY-----\nbroken\n";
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
    test::WatchedBus bus(sim);
    bus.as_real_indicator = true;
    VerdictRecorder user;
    const std::string path =
        (c.folder.parent_path() / (c.folder.filename().string() + ".pdf")).string();
    JobRequest request = ReportRequest({ReportTarget::Kind::kPath, path, false, nullptr, false});
    request.sign = true;
    request.signing_folder = c.folder.string();
    const JobOutcome outcome = HeadlessJob(user, clock, &bus, request).Run();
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
    const TrustStore no_trust({}, 1797100000);
    const ReportCheck check = CheckReport(path, {{{}, {}, false}, false}, no_trust);
    EXPECT_EQ(check.seal, ValidationReason::kValid);
    ASSERT_TRUE(check.signature);
    EXPECT_EQ(check.signature->status, c.signature);
  }
}

// A simulated indicator's report is never signed, whatever identity is stored
// (a broken one does not stop it either): it is saved unsigned, the user is told
// why in one message, and validating it says it is no measurement, in the
// language of the messages.
TEST(SigningJob, ASimulatedReportIsNeverSignedAndSaysSo) {
  test::ScratchDir scratch;
  const test::FixedLocaleClock clock;
  const fs::path stored = scratch / "stored", none = scratch / "none", broken = scratch / "broken";
  StoreSigningKey(test::TestSigner(), stored.string());
  fs::create_directories(broken);
  std::ofstream(SigningIdentityFile(broken.string())) << "-----BEGIN PRIVATE KEY-----\nbroken\n";
  const struct {
    const fs::path& folder;
    std::size_t messages;  // the one line that says why it is unsigned, when signing was set up
  } cases[] = {{stored, 1}, {none, 0}, {broken, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.folder.filename().string());
    SimulatedBus sim(BuiltinScenario());
    VerdictRecorder user;
    const std::string path = (scratch / (c.folder.filename().string() + ".pdf")).string();
    JobRequest request = ReportRequest({ReportTarget::Kind::kPath, path, false, nullptr, false});
    request.sign = true;
    request.signing_folder = c.folder.string();
    const JobOutcome outcome = HeadlessJob(user, clock, &sim, request).Run();
    EXPECT_FALSE(outcome.failure) << outcome.failure.message;
    ASSERT_EQ(outcome.report.status, SaveOutcome::Status::kSaved) << outcome.report.error;
    ASSERT_EQ(user.scripted.messages.size(), c.messages);
    if (c.messages != 0) {
      EXPECT_EQ(user.scripted.messages[0],
                "The report is not signed: it was made from a simulated indicator, not a "
                "measurement.");
    }

    for (const auto& [language, line] :
         {std::pair{kEnglish, "\nMade from a simulated indicator — not a measurement"},
          std::pair{kRussian, "\nСделан по имитации индикатора — не измерение"}}) {
      VerdictRecorder validating;
      const JobOutcome checked =
          HeadlessJob(validating, clock, nullptr, ValidateRequest({{path}}, language)).Run();
      ASSERT_EQ(checked.verdicts.size(), 1u);
      EXPECT_TRUE(checked.verdicts[0].Valid());
      EXPECT_TRUE(checked.verdicts[0].info.simulated);
      ASSERT_TRUE(checked.verdicts[0].signature);
      EXPECT_EQ(checked.verdicts[0].signature->status, SignatureStatus::kNotSigned);
      ASSERT_EQ(validating.verdicts.size(), 1u);
      EXPECT_NE(validating.verdicts[0].text.find(line), std::string::npos)
          << validating.verdicts[0].text;
      EXPECT_EQ(validating.verdicts[0].mark, VerdictMark::kCaution);
    }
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

  const std::string pem = CertificatePem(test::TestSigner().certificate.get());
  const std::string cert = scratch.Write("signer.pem", {pem.begin(), pem.end()});

  // Trusted, not trusted and broken each look different, in the language of
  // the messages: the verdict, the signature's state beneath it, the icon.
  const struct {
    int language;
    const char* valid;
    const char* invalid;
    const char* trusted;
    const char* not_trusted;
    const char* broken;
    const char* signer;
  } cases[] = {
      {kEnglish, "Validation successfull!", "The report is invalid!", "\nSignature trusted",
       "\nSignature NOT trusted: ",
       "\nSignature BROKEN: the document was changed after it was signed",
       "Signer: \"CN=Cold room 3, O=Frostmark Test\"\nCertificate SHA-256 "},
      {kRussian, "Валидация пройдена успешно!", "Ошибка валидации отчета!", "\nПодпись доверенная",
       "\nПодпись НЕ доверенная: ", "\nПодпись НАРУШЕНА: документ изменён после подписания",
       "Подписавший: \"CN=Cold room 3, O=Frostmark Test\"\nСертификат SHA-256 "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.language);
    VerdictRecorder user;
    test::FixedLocaleClock clock;
    clock.now = 1797100000;  // after the signing time
    const JobOutcome outcome =
        HeadlessJob(user, clock, nullptr,
                    ValidateRequest({{unsigned_path}, {signed_path}, {forged_path}}, c.language))
            .Run();
    EXPECT_EQ(outcome.result_code, kResultInvalid);
    JobRequest trusting = ValidateRequest({{signed_path}}, c.language);
    trusting.check.trust.files = {cert};
    EXPECT_EQ(HeadlessJob(user, clock, nullptr, trusting).Run().result_code, kResultValid);
    ASSERT_EQ(user.verdicts.size(), 4u);
    EXPECT_EQ(user.verdicts[0].text, c.valid);
    EXPECT_EQ(user.verdicts[0].mark, VerdictMark::kValid);
    EXPECT_EQ(user.verdicts[0].details.find("SHA-256"), std::string::npos)
        << user.verdicts[0].details;
    EXPECT_EQ(user.verdicts[1].text.find(std::string(c.valid) + c.not_trusted), 0u)
        << user.verdicts[1].text;
    EXPECT_EQ(user.verdicts[1].mark, VerdictMark::kCaution);
    EXPECT_NE(user.verdicts[1].details.find(c.signer), std::string::npos)
        << user.verdicts[1].details;
    EXPECT_EQ(user.verdicts[2].text, std::string(c.invalid) + c.broken);
    EXPECT_EQ(user.verdicts[2].mark, VerdictMark::kInvalid);
    EXPECT_EQ(user.verdicts[3].text, std::string(c.valid) + c.trusted);
    EXPECT_EQ(user.verdicts[3].mark, VerdictMark::kValid);
    EXPECT_NE(user.verdicts[3].details.find(c.signer), std::string::npos)
        << user.verdicts[3].details;
    // The certificate that made it trusted, and where it was found.
    const std::string& details = user.verdicts[3].details;
    EXPECT_NE(details.find(" \"CN=Cold room 3, O=Frostmark Test\" ("), std::string::npos)
        << details;
    EXPECT_EQ(details.substr(details.size() - 11), "signer.pem)") << details;
  }
}

}  // namespace
}  // namespace fm
