// The desktop session with a toolkit of the test's own: the same command lines
// give the same request and status whatever toolkit runs them (the real ones
// bring only windows and dialogs), on Linux and, in the Windows build, under wine.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "app/DesktopSession.h"
#include "cmdline/GuiUsage.h"
#include "identity/SigningIdentity.h"
#include "platform/HeadlessWindowThread.h"
#include "resources/Version.h"
#include "sim/Scenario.h"
#include "sim/SimulatedBus.h"
#include "support/FixedLocaleClock.h"
#include "support/ScratchDir.h"
#include "support/ScratchUserData.h"
#include "support/ScriptedUserServices.h"
#include "support/WatchedBus.h"
#include "support/signing/SignTestSupport.h"

namespace fm {
namespace {

namespace fs = std::filesystem;

// A toolkit that keeps what the program printed and showed, answers dialogs as
// scripted and runs the job on a headless window thread.
class FakeDesktop final : public DesktopToolkit {
 public:
  std::vector<std::string> args;
  bool terminal = true;      // standard error reaches a person
  bool output_full = false;  // standard output is on a full disk
  std::string out, err;
  std::vector<std::string> error_boxes;
  std::optional<JobRequest> request;  // what the job was asked
  test::ScriptedUserServices user;

  std::vector<std::string> Arguments() override { return args; }
  std::vector<std::string> StartWindows(const UsageStatus& /*usage_status*/) override {
    return args;
  }
  bool PrintOutput(const std::string& text) override {
    if (output_full) {
      errno = ENOSPC;
      return false;
    }
    out += text;
    return true;
  }
  void PrintError(const std::string& text) override { err += text; }
  bool ErrorsReachUser() override { return terminal; }
  void UseLanguage(int) override {}
  WindowThread& Window() override { return loop_; }
  UserServices& User() override { return user; }
  void RunBusyWindow(Job& job) override {
    request = job.Request();
    job.Start([this] { loop_.Quit(); });
    loop_.Run();
  }
  void ShowError(const std::string& message) override { error_boxes.push_back(message); }

 private:
  HeadlessWindowThread loop_;
};

enum class Identity { kNone, kStored, kBroken };

TEST(DesktopSession, TheSameCommandLineGivesTheSameRequestAndStatus) {
  const std::string usage_tail = "frostmark: Try 'frostmark --help' for more information.\n";
  const struct {
    std::vector<std::string> args;
    Identity identity;
    int status;
    std::string out;  // standard output
    std::string err;  // standard error (and, without a terminal, the box)
    std::optional<JobRequest::Kind> kind;
    std::vector<std::string> reports;  // validated, in order
    std::size_t messages;              // boxes the job showed
  } cases[] = {
      {{"--help"}, Identity::kNone, kGuiExitOk, "the usage\n", "", {}, {}, 0},
      {{"--he"}, Identity::kNone, kGuiExitOk, "the usage\n", "", {}, {}, 0},
      {{"-V"},
       Identity::kNone,
       kGuiExitOk,
       std::string("frostmark ") + kVersionText + "\n",
       "",
       {},
       {},
       0},
      {{"--language", "de"},
       Identity::kNone,
       kGuiExitUsage,
       "",
       "frostmark: --language is en or ru\n" + usage_tail,
       {},
       {},
       0},
      {{"--pick", "a.pdf"},
       Identity::kNone,
       kGuiExitUsage,
       "",
       "frostmark: --pick asks for the reports: it takes no REPORT\n" + usage_tail,
       {},
       {},
       0},
      {{"--", "--help"},
       Identity::kNone,
       kGuiExitOk,
       "",
       "",
       JobRequest::Kind::kValidate,
       {"--help"},
       1},
      {{"a.pdf", "b.pdf"},
       Identity::kNone,
       kGuiExitOk,
       "",
       "",
       JobRequest::Kind::kValidate,
       {"a.pdf", "b.pdf"},
       2},
      {{""}, Identity::kNone, kGuiExitOk, "", "", JobRequest::Kind::kReport, {}, 0},
      {{}, Identity::kStored, kGuiExitOk, "", "", JobRequest::Kind::kReport, {}, 0},
      {{"--language=ru"}, Identity::kBroken, kGuiExitOk, "", "", JobRequest::Kind::kReport, {}, 1},
  };
  for (const bool terminal : {true, false}) {
    for (const auto& c : cases) {
      SCOPED_TRACE((terminal ? "terminal: " : "no terminal: ") +
                   (c.args.empty() ? std::string("(none)") : c.args[0]));
      // Where the user's folders cannot be moved, these rows would set up the
      // real user's identity.
      if (c.identity != Identity::kNone && !test::ScratchUserData::Possible()) continue;
      const test::ScratchDir scratch;
      const test::ScratchUserData data(scratch / "data");
      if (c.identity == Identity::kStored) StoreSigningKey(test::TestSigner(), SigningFolder());
      if (c.identity == Identity::kBroken) {
        fs::create_directories(SigningFolder());
        std::ofstream(SigningIdentityFile(SigningFolder())) << "broken";
      }
      SimulatedBus sim(BuiltinScenario());
      test::WatchedBus bus(sim);
      bus.as_real_indicator = true;  // a simulated one's report is never signed
      FakeDesktop desktop;
      desktop.args = c.args;
      desktop.terminal = terminal;
      desktop.user.save_answers = {(scratch / "report.pdf").string()};
      const test::FixedLocaleClock clock;
      EXPECT_EQ(RunDesktopSession({"frostmark", "the usage\n", &bus}, desktop, clock), c.status);
      EXPECT_EQ(desktop.out, c.out);
      EXPECT_EQ(desktop.err, c.err);
      // Where nobody reads standard error, a usage error shows in a box too.
      if (!terminal && !c.err.empty()) {
        EXPECT_EQ(desktop.error_boxes, std::vector<std::string>{c.err.substr(0, c.err.size() - 1)});
      } else {
        EXPECT_TRUE(desktop.error_boxes.empty());
      }
      ASSERT_EQ(desktop.request.has_value(), c.kind.has_value());
      EXPECT_EQ(desktop.user.messages.size(), c.messages);
      if (!c.kind) continue;
      const JobRequest& request = *desktop.request;
      EXPECT_EQ(request.kind, *c.kind);
      std::vector<std::string> reports;
      for (const ReportSource& source : request.reports) reports.push_back(source.path);
      EXPECT_EQ(reports, c.reports);
      // A report is signed with the stored identity, if any; one that is broken
      // makes none, and says so.
      EXPECT_EQ(request.sign, *c.kind == JobRequest::Kind::kReport);
      EXPECT_EQ(fs::exists(scratch / "report.pdf"),
                *c.kind == JobRequest::Kind::kReport && c.identity != Identity::kBroken);
      if (c.identity == Identity::kBroken) {
        EXPECT_EQ(desktop.user.messages[0].rfind("Отчет невозможно подписать: ", 0), 0u);
        EXPECT_TRUE(sim.Traffic().empty());
      }
    }
  }
}

TEST(DesktopSession, HelpLostToAFullDiskIsNoSuccess) {
  FakeDesktop desktop;
  desktop.args = {"--help"};
  desktop.output_full = true;
  const test::FixedLocaleClock clock;
  EXPECT_EQ(RunDesktopSession({"frostmark", "the usage\n"}, desktop, clock), kExitOutputNotWritten);
  EXPECT_EQ(desktop.err.rfind("frostmark: cannot write to standard output: ", 0), 0u);
}

// --pick asks for the reports with the open dialog and validates each as
// dropped ones; cancelling it ends the run without a word.
TEST(DesktopSession, PickedReportsAreEachValidated) {
  for (const bool cancelled : {false, true}) {
    FakeDesktop desktop;
    desktop.args = {"--pick", "--language=ru"};
    if (!cancelled) desktop.user.open_answer = {"/nonexistent/a.pdf", "/nonexistent/b.pdf"};
    const test::FixedLocaleClock clock;
    EXPECT_EQ(RunDesktopSession({"frostmark", "the usage\n"}, desktop, clock), kGuiExitOk);
    EXPECT_EQ(desktop.user.open_titles, std::vector<std::string>{"Проверить отчет"});
    EXPECT_EQ(desktop.request.has_value(), !cancelled);
    EXPECT_EQ(desktop.user.messages, cancelled
                                         ? std::vector<std::string>{}
                                         : std::vector<std::string>(2, "Ошибка валидации отчета!"));
  }
}

}  // namespace
}  // namespace fm
