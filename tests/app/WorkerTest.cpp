// The worker's choice of job and its result messages, without a display.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <utility>

#include "app/ResultCode.h"
#include "app/Texts.h"
#include "app/VerdictDetails.h"
#include "platform/DeviceAccess.h"
#include "sim/Scenario.h"
#include "sim/SimulatedBus.h"
#include "support/FixedLocaleClock.h"
#include "support/HeadlessWorker.h"
#include "support/ScratchDir.h"
#include "support/ScriptedUserServices.h"
#include "support/SealTestDocument.h"

namespace fm {
namespace {

namespace fs = std::filesystem;

// The codes are written as plain numbers, so a renumbered constant shows up here as a changed
// text. Codes 0 and 7 have nothing to tell the user and give an empty string.
TEST(ResultMessage, EveryCodeInBothLanguages) {
  TsiLang texts(WorkerFrmTexts(), kEnglish);
  const std::pair<int, const char*> english[] = {
      {0, ""},
      {1, "Device error!"},
      {2, "Communicate error!"},
      {3, "Plug in the device before run or drag and drop the report for validation."},
      {4, "Validation successfull!"},
      {5, "The report is invalid!"},
      {6, "The device was not started."},
      {7, ""},
  };
  // The code is appended to the failure output because 0 and 7 share the same empty text and could
  // not be told apart by it.
  for (const auto& [code, text] : english) EXPECT_EQ(ResultMessage(texts, code), text) << code;
  // Only a communication error is explained by a missing permission, with the
  // advice that fits this machine.
  EXPECT_EQ(ResultMessage(texts, 2, true),
            "Communicate error!\n" + PermissionAdvice(texts, AdviceWhenOpenDenied()));
  EXPECT_EQ(ResultMessage(texts, 1, true), "Device error!");
  // Switching the language on the same object is enough: ResultMessage takes its wording from the
  // language active at the time of the call.
  texts.SetActiveLanguage(kRussian);
  EXPECT_EQ(ResultMessage(texts, 1), "Ошибка устройства!");
  EXPECT_EQ(ResultMessage(texts, 6), "Устройство не было запущено.");
}

// Each machine's advice in both languages; only Linux's names udev, plugdev
// or a Linux path, and Windows itself never gets that advice (its programs do
// not even carry it).
TEST(ResultMessage, PermissionAdviceFitsTheMachine) {
  // Each row holds a fragment of the advice per language, not the full sentence, so the rest can
  // be reworded freely. The rows are chosen at compile time, because a Windows build has only its
  // own advice to check.
  const struct {
    OpenDeniedAdvice advice;
    const char* english;
    const char* russian;
    bool linux_words;
  } cases[] = {
#ifdef _WIN32
      {OpenDeniedAdvice::kOtherProgram, "in use by another program", "занят другой программой",
       false},
#else
      {OpenDeniedAdvice::kInstallUdevRule, "Install the program's udev rule",
       "Установите правило udev", true},
      {OpenDeniedAdvice::kUdevRulePresent, "plug the indicator in again",
       "подключите индикатор заново", true},
#endif
  };
  for (const auto& c : cases) {
    for (const int language : {kEnglish, kRussian}) {
      // The TsiLang is a temporary that ends with this statement, so the advice is kept as a
      // string of its own for the checks below.
      const std::string advice = PermissionAdvice(TsiLang(WorkerFrmTexts(), language), c.advice);
      SCOPED_TRACE(advice);
      EXPECT_NE(advice.find(language == kEnglish ? c.english : c.russian), std::string::npos);
      // One of the three words is enough to count as naming Linux. A row with linux_words false
      // therefore demands that all three are absent, in both languages.
      const bool names_linux = advice.find("udev") != std::string::npos ||
                               advice.find("plugdev") != std::string::npos ||
                               advice.find("/usr/") != std::string::npos;
      EXPECT_EQ(names_linux, c.linux_words);
    }
  }
#ifdef _WIN32
  EXPECT_EQ(AdviceWhenOpenDenied(), OpenDeniedAdvice::kOtherProgram);
#else
  // Either of the two udev answers is accepted here, since the test does not fix which one the
  // machine running it should get.
  EXPECT_NE(AdviceWhenOpenDenied(), OpenDeniedAdvice::kOtherProgram);
#endif
}

// For a valid report the details are built from whatever ReportInfo holds, a line for each part
// present. For any other reason tested here they are one sentence about that reason.
TEST(VerdictDetails, AValidReportsNumberAndDateOrWhyItIsInvalid) {
  TsiLang texts(WorkerFrmTexts(), kEnglish);
  test::FixedLocaleClock clock;
  // A fixed offset of three hours (10800 seconds) makes the expected time independent of the
  // machine's zone: 14:31:43 UTC becomes 17:31:43 in the text.
  clock.offset_at = [](std::int64_t) { return 3 * 3600L; };
  const ReportInfo info{"b4e1-14", 1765809103, false, std::nullopt};  // 2025-12-15 14:31:43 UTC
  EXPECT_EQ(VerdictDetails(texts, clock, ValidationReason::kValid, info),
            "Report No. b4e1-14\nMade 15.12.2025 17:31:43");
  // Without a date the second line is left out entirely. The line break inside the number comes
  // out as a backslash and an n, so the number cannot spill into a line of its own.
  EXPECT_EQ(VerdictDetails(texts, clock, ValidationReason::kValid,
                           {"x\ny", std::nullopt, false, std::nullopt}),
            "Report No. x\\ny");
  // The title holds the number in Windows-1251, as the page draws it: shown
  // decoded, and escaped only where a character could fake a line.
  EXPECT_EQ(VerdictDetails(texts, clock, ValidationReason::kValid,
                           {"\xD0\xE0\xC0\xC1-07", std::nullopt, false, std::nullopt}),
            "Report No. \u0420\u0430\u0410\u0411-07");
  // Byte C0 is a letter in Windows-1251 and is decoded, while the escape character 1B becomes the
  // octal \033 and the carriage return becomes \r. The printable "[2J" between them stays as it
  // is.
  EXPECT_EQ(VerdictDetails(texts, clock, ValidationReason::kValid,
                           {"\xC0\x1B[2J\r", std::nullopt, false, std::nullopt}),
            "Report No. \u0410\\033[2J\\r");
  // An empty ReportInfo is allowed even for a valid report and yields no text at all, not a label
  // without a number.
  EXPECT_EQ(VerdictDetails(texts, clock, ValidationReason::kValid, {}), "");
  const std::pair<ValidationReason, const char*> english[] = {
      {ValidationReason::kNotFound, "The file was not found."},
      {ValidationReason::kNotRegularFile, "It is not a regular file."},
      {ValidationReason::kPermissionDenied, "Permission to read the file is denied."},
      {ValidationReason::kReadError, "The file could not be read."},
      {ValidationReason::kNoSeal, "The file carries no seal."},
      {ValidationReason::kSealMismatch,
       "The seal does not match the file's contents: the file was changed."},
  };
  // The same info with number and date is passed on purpose: the exact comparison proves that
  // neither is shown for a report that did not pass.
  for (const auto& [reason, text] : english) {
    EXPECT_EQ(VerdictDetails(texts, clock, reason, info), text);
  }
  texts.SetActiveLanguage(kRussian);
  EXPECT_EQ(VerdictDetails(texts, clock, ValidationReason::kValid, info),
            "Отчет № b4e1-14\nСоздан 15.12.2025 17:31:43");
  EXPECT_EQ(VerdictDetails(texts, clock, ValidationReason::kNoSeal, info),
            "В файле нет контрольной печати.");
}

// The indicator and its verdict from the report's data file, in the user's
// language; a data file whose values are not what a record holds adds nothing.
TEST(VerdictDetails, TheIndicatorAndItsVerdictFromTheDataFile) {
  TsiLang texts(WorkerFrmTexts(), kEnglish);
  test::FixedLocaleClock clock;
  // The date is left empty, so the expected text is the number line followed by at most the
  // indicator's line.
  const auto with = [](const char* data) {
    return ReportInfo{"b4e1-14", std::nullopt, false, nlohmann::ordered_json::parse(data)};
  };
  // The first three rows produce a line; the other five each break one expectation: a null
  // verdict, an unknown verdict word, a numeric serial, an info that is not an object, and no info
  // at all. In the raw strings \n reaches the JSON parser untouched and becomes a real line break
  // there, which the details must then escape again.
  const struct {
    const char* data;
    const char* english;  // the line below the number; "" for none
    const char* russian;
  } cases[] = {
      {R"({"info": {"serial": "B4E1"}, "verdict": "OK"})", "Indicator B4E1: OK",
       "Индикатор B4E1: НОРМА"},
      {R"({"info": {"serial": "B4E1"}, "verdict": "VIOLATION"})", "Indicator B4E1: VIOLATION",
       "Индикатор B4E1: НАРУШЕНИЕ"},
      {R"({"info": {"serial": "B4\nE1"}, "verdict": "OK"})", "Indicator B4\\nE1: OK",
       "Индикатор B4\\nE1: НОРМА"},
      {R"({"info": {"serial": "B4E1"}, "verdict": null})", "", ""},
      {R"({"info": {"serial": "B4E1"}, "verdict": "maybe"})", "", ""},
      {R"({"info": {"serial": 7}, "verdict": "OK"})", "", ""},
      {R"({"info": "B4E1", "verdict": "OK"})", "", ""},
      {R"({"verdict": "OK"})", "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.data);
    // The line break belongs to the extra line: with "Indicator B4E1: OK" the result is two lines,
    // and with an empty entry it must end right after the number, without a trailing break.
    const std::string english = std::string(c.english).empty() ? "" : "\n" + std::string(c.english);
    const std::string russian = std::string(c.russian).empty() ? "" : "\n" + std::string(c.russian);
    texts.SetActiveLanguage(kEnglish);
    EXPECT_EQ(VerdictDetails(texts, clock, ValidationReason::kValid, with(c.data)),
              "Report No. b4e1-14" + english);
    texts.SetActiveLanguage(kRussian);
    EXPECT_EQ(VerdictDetails(texts, clock, ValidationReason::kValid, with(c.data)),
              "Отчет № b4e1-14" + russian);
  }
}

TEST(Texts, EveryKeyHasBothLanguages) {
  for (const TsiLangEntry& entry : WorkerFrmTexts()) {
    // Wrapping in std::string makes this a comparison of characters, not of pointers. The key is
    // printed because an empty text alone would not say which entry is at fault.
    EXPECT_NE(std::string(entry.language1), "") << entry.key;
    EXPECT_NE(std::string(entry.language2), "") << entry.key;
  }
  const TsiLang texts(WorkerFrmTexts(), kEnglish);
  // A text of one blank passes the loop above, so this key is checked for its exact value as well.
  EXPECT_EQ(texts.GetTextOrDefault("IDS_7"), " ");  // one blank, not empty
  EXPECT_EQ(texts.GetTextOrDefault("IDS_70"), "degC");
}

// A worker run with scripted answers and no indicator bus.
struct WorkerRun {
  // The whole run happens while the object is being constructed, so a test can read the result
  // code and the messages straight afterwards. The nullptr is the missing bus.
  explicit WorkerRun(const std::string& report_to_validate)
      : result_code(test::RunWorker(user, nullptr, report_to_validate).result_code) {}
  // This must stay declared before result_code: members are initialized in declaration order, and
  // the run that produces result_code already uses this object.
  test::ScriptedUserServices user;
  int result_code;
};

TEST(Worker, AnyFirstArgumentValidatesThatFile) {
  const test::ScratchDir dir;
  dir.Write("good.pdf", test::MakeSealedDocument());
  // The temporary stream is closed at the end of the statement, so the text is on disk before the
  // worker opens the file.
  std::ofstream(dir / "notes.txt") << "not a report";

  // No bus is given: the validation job must not need one.
  WorkerRun good((dir / "good.pdf").string());
  EXPECT_EQ(good.result_code, kResultValid);
  EXPECT_EQ(good.user.messages, std::vector<std::string>{"Validation successfull!"});

  WorkerRun bad((dir / "notes.txt").string());
  EXPECT_EQ(bad.result_code, kResultInvalid);
  EXPECT_EQ(bad.user.messages, std::vector<std::string>{"The report is invalid!"});

  // A path that does not exist still selects validation and ends as an invalid report, not as a
  // missing device.
  WorkerRun missing((dir / "missing.pdf").string());
  EXPECT_EQ(missing.result_code, kResultInvalid);
}

TEST(Worker, AnEmptyFirstArgumentRunsTheDeviceJob) {
  // With an empty argument and no bus the worker falls through to the device job, which ends with
  // kResultNoDevice and the hint to plug the device in.
  WorkerRun run("");
  EXPECT_EQ(run.result_code, kResultNoDevice);
  EXPECT_EQ(run.user.messages,
            std::vector<std::string>{
                "Plug in the device before run or drag and drop the report for validation."});
  EXPECT_TRUE(run.user.proposed_names.empty());
}

// A request the job cannot carry out ends it at once: the refusal is the
// outcome's error, the indicator is not touched and the user is told nothing.
TEST(Job, RefusesARequestItCannotCarryOut) {
  std::ostringstream stream;
  // This differs from an acceptable stream report in its last flag, which asks for a viewer. The
  // stream itself is given, so the refusal cannot be the one about a missing stream.
  JobRequest stream_to_viewer =
      ReportRequest({ReportTarget::Kind::kStream, "", false, &stream, true});
  // A dump request that is otherwise left as built, so that language 0 is the one thing to refuse.
  JobRequest no_language = DumpRequest();
  no_language.language = 0;
  const std::pair<JobRequest, const char*> cases[] = {
      {ValidateRequest({}), "a validation needs a report to validate"},
      {ReportRequest({ReportTarget::Kind::kStream, "", false, nullptr, false}),
       "a report for a stream needs the stream"},
      {stream_to_viewer, "a report written to a stream cannot be opened in a viewer"},
      {no_language, "the job has no texts in language 0"},
  };
  for (const auto& [request, refusal] : cases) {
    // A new bus and a new user for each request keep the checks for silence independent: traffic
    // or messages from one case cannot hide in or spoil another.
    SimulatedBus sim(BuiltinScenario());
    test::ScriptedUserServices user;
    const test::FixedLocaleClock clock;
    const JobOutcome outcome = HeadlessJob(user, clock, &sim, request).Run();
    EXPECT_EQ(outcome.failure.kind, JobFailure::Kind::kRefused) << refusal;
    EXPECT_EQ(outcome.failure.message, refusal);
    // The value -1 lies outside the codes 0 to 7 that have an entry in the message table, so a
    // refusal cannot be mistaken for a job's result.
    EXPECT_EQ(outcome.result_code, -1) << refusal;
    EXPECT_TRUE(user.messages.empty()) << refusal;
    EXPECT_TRUE(sim.Traffic().empty()) << refusal;
    EXPECT_EQ(stream.str(), "");
  }
}

// Validation keeps the reason for each report, in the request's order; a dump
// hands the blocks back, also of an indicator that was never started.
TEST(Job, OutcomeKeepsEachReasonAndTheBlocks) {
  const test::ScratchDir dir;
  dir.Write("good.pdf", test::MakeSealedDocument());
  std::ofstream(dir / "notes.txt") << "not a report";
  test::ScriptedUserServices user;
  const test::FixedLocaleClock clock;
  // One sealed file, one without a seal and one that does not exist, in an order that gives each
  // position its own reason.
  JobRequest validate = ValidateRequest(
      {{(dir / "good.pdf").string()}, {(dir / "notes.txt").string()}, {(dir / "none").string()}});
  // This silences the message box only: the text still arrives in the outcome's message, while the
  // user's list stays empty.
  validate.show_result = false;
  const JobOutcome checked = HeadlessJob(user, clock, nullptr, validate).Run();
  // One good report does not rescue the batch: with two of the three failing, the overall code is
  // invalid.
  EXPECT_EQ(checked.result_code, kResultInvalid);
  EXPECT_EQ(checked.message, "The report is invalid!");
  // An assertion that stops the test, because the lines below index the list and would read past
  // its end if it were shorter.
  ASSERT_EQ(checked.verdicts.size(), 3u);
  EXPECT_EQ(checked.verdicts[0].seal, ValidationReason::kValid);
  EXPECT_EQ(checked.verdicts[1].seal, ValidationReason::kNoSeal);
  EXPECT_EQ(checked.verdicts[2].seal, ValidationReason::kNotFound);
  EXPECT_EQ(checked.verdicts[2].path, (dir / "none").string());
  EXPECT_TRUE(user.messages.empty());

  SimulatedBus sim(ParseScenario(R"({"devices": [{"info": {"run_number": 9}}]})"));
  // The same user serves both jobs, so the empty lists checked below cover the validation and the
  // dump together.
  const JobOutcome dumped = HeadlessJob(user, clock, &sim, DumpRequest()).Run();
  EXPECT_EQ(dumped.result_code, kResultReport);
  ASSERT_TRUE(dumped.indicator);
  EXPECT_EQ(dumped.indicator->info.run_number, 9);
  EXPECT_TRUE(user.messages.empty());
  EXPECT_TRUE(user.proposed_names.empty());
  // The dump has to close the indicator it opened before Run returns; the blocks in the outcome
  // remain readable after that.
  EXPECT_EQ(sim.OpenDevices(), 0);
}

}  // namespace
}  // namespace fm
