// The GUI under Qt's offscreen platform: the window, its ring, the message box,
// and the program ending by itself once the box is dismissed.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/Job.h"
#include "app/gui/GuiStartup.h"
#include "app/gui/Logo.h"
#include "app/gui/Main.h"
#include "app/gui/QtTranslations.h"
#include "cmdline/GuiUsage.h"
#include "model/Defaults.h"
#include "platform/qt/QtUserServices.h"
#include "platform/qt/QtWindowThread.h"
#include "report/ComposeReport.h"
#include "resources/Version.h"
#include "seal/Seal.h"
#include "sim/SimulatedBus.h"
#include "support/FixedLocaleClock.h"
#include "support/QStringPrinter.h"
#include "support/ReportFixture.h"
#include "support/ScratchDesktop.h"
#include "support/ScratchDir.h"
#include "support/SealTestDocument.h"
#include "support/WatchedBus.h"

namespace fm {
namespace {

namespace fs = std::filesystem;

// Every test of this program on one desktop of its own (GLib reads the XDG
// folders once per process): no setting, viewer or identity of the machine's.
class OwnDesktop final : public ::testing::Environment {
 public:
  void SetUp() override { desktop_ = std::make_unique<test::ScratchDesktop>(); }
  void TearDown() override { desktop_.reset(); }

 private:
  std::unique_ptr<test::ScratchDesktop> desktop_;
};
[[maybe_unused]] ::testing::Environment* const own_desktop =
    ::testing::AddGlobalTestEnvironment(new OwnDesktop);

// Once started, watcher answers every message box like a user, keeping its text
// in shown.
void AnswerMessageBoxes(QTimer& watcher, QString& shown) {
  watcher.setInterval(20);
  QObject::connect(&watcher, &QTimer::timeout, [&shown] {
    if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
      shown = box->text();
      box->accept();
    }
  });
}

TEST(Gui, ValidationShowsTheVerdictAndEndsByItself) {
  int argc = 1;
  char name[] = "frostmark";
  char* argv[] = {name, nullptr};
  QApplication application(argc, argv);

  QtWindowThread window;
  QtUserServices user;
  const test::FixedLocaleClock clock;
  Job job(window, user, clock, nullptr, ValidateRequest({{"/nonexistent/report.pdf"}}));

  QString shown;
  int ring_steps_seen = 0;
  int last_step = -1;
  // Watch the ring turn, then answer the message box like a user.
  QTimer watcher;
  AnswerMessageBoxes(watcher, shown);

  TWorkerFrm form(job);
  TLogoFrm logo;
  QTimer ring_probe;
  ring_probe.setInterval(30);
  QObject::connect(&ring_probe, &QTimer::timeout, [&] {
    if (form.RingStep() != last_step) {
      last_step = form.RingStep();
      ++ring_steps_seen;
    }
    // The message is answered once the ring has been seen turning twice.
    if (ring_steps_seen >= 3 && !watcher.isActive()) watcher.start();
  });

  EXPECT_TRUE(form.windowFlags() & Qt::FramelessWindowHint);
  EXPECT_EQ(form.size(), QSize(76, 76));
  EXPECT_EQ(form.windowTitle(), "Frostmark-MU");
  EXPECT_FALSE(logo.isVisible());
  EXPECT_EQ(logo.Image1.Width(), 90);
  EXPECT_EQ(logo.SaveDialog1.DefaultExt, "pdf");
  EXPECT_EQ(logo.SaveDialog1.Filter, "Adobe PDF (*.PDF)|*.PDF");

  form.show();
  ring_probe.start();
  // A safety net: a hung program, or a ring that never turns (its message then
  // stays unanswered), fails the test instead of the whole run.
  QTimer::singleShot(30000, [&] { QApplication::exit(99); });
  EXPECT_EQ(QApplication::exec(), 0);
  EXPECT_EQ(shown, "The report is invalid!");
  EXPECT_FALSE(form.isVisible());
  EXPECT_GE(ring_steps_seen, 3);
  EXPECT_EQ(job.Wait().result_code, 5);
}

// A sealed report with the document information this program writes.
std::string WriteSealedReport(const test::ScratchDir& dir, const std::string& name) {
  return dir.Write(
      name, test::MakeSealedDocument("/Title (b4e1-14)\n/CreationDate (D:20251215143143)", true));
}

// A report as the report job makes it, with the data file inside.
std::string WriteComposedReport(const test::ScratchDir& dir, const std::string& name) {
  test::ReportFixture fixture;
  fixture.locale.now = 1797000000;  // 2026-12-11 14:40:00 UTC
  device_info_t info{};
  std::memcpy(info.serial, "AB1C", 4);
  info.run_number = 7;
  info.start_time = info.first_reading_time = 1790000000;
  info.last_reading_time = 1790000000 + 30 * 86400;
  return dir.Write(name, SerializeSealed(BuildReport(info, default_config(), device_counters_t{},
                                                     fixture.Environment())));
}

TEST(Gui, TheVerdictBoxSaysWhatWasValidatedAndWhy) {
  int argc = 1;
  char name[] = "frostmark";
  char* argv[] = {name, nullptr};
  QApplication application(argc, argv);
  const test::ScratchDir dir;
  const std::string valid = WriteSealedReport(dir, "<b>valid<b>.pdf");
  const std::string unsealed = dir.Write("unsealed.pdf", {'%', 'P', 'D', 'F'});
  const std::string composed = WriteComposedReport(dir, "composed.pdf");
  const struct {
    std::string path;
    int language;
    QString text, below;
  } cases[] = {
      {valid, kEnglish, "Validation successfull!",
       "<b>valid<b>.pdf\nReport No. b4e1-14\nMade 15.12.2025 14:31:43"},
      {valid, kRussian, QString::fromUtf8("Валидация пройдена успешно!"),
       QString::fromUtf8("<b>valid<b>.pdf\nОтчет № b4e1-14\nСоздан 15.12.2025 14:31:43")},
      // The indicator and its verdict from the data the report carries.
      {composed, kEnglish, "Validation successfull!",
       "composed.pdf\nReport No. ab1c-07\nMade 11.12.2026 14:40:00\nIndicator AB1C: OK"},
      {composed, kRussian, QString::fromUtf8("Валидация пройдена успешно!"),
       QString::fromUtf8(
           "composed.pdf\nОтчет № ab1c-07\nСоздан 11.12.2026 14:40:00\nИндикатор AB1C: НОРМА")},
      {unsealed, kEnglish, "The report is invalid!", "unsealed.pdf\nThe file carries no seal."},
      {(dir / "missing.pdf").string(), kRussian, QString::fromUtf8("Ошибка валидации отчета!"),
       QString::fromUtf8("missing.pdf\nФайл не найден.")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    QtWindowThread window;
    QtUserServices user;
    const test::FixedLocaleClock clock;
    Job job(window, user, clock, nullptr, ValidateRequest({{c.path}}, c.language));
    QString text, below;
    Qt::TextFormat below_format = Qt::AutoText;
    QTimer watcher;
    watcher.setInterval(20);
    QObject::connect(&watcher, &QTimer::timeout, [&] {
      if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
        text = box->text();
        below = box->informativeText();
        if (auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel"))) {
          below_format = label->textFormat();
        }
        box->accept();
      }
    });
    TWorkerFrm form(job);
    form.show();
    watcher.start();
    QTimer::singleShot(30000, [&] { QApplication::exit(99); });
    EXPECT_EQ(QApplication::exec(), 0);
    EXPECT_EQ(text, c.text);
    EXPECT_EQ(below, c.below);
    // The name from outside is shown as it is, never as markup.
    EXPECT_EQ(below_format, Qt::PlainText);
  }
}

// The message boxes the program showed, in order, while boxes_seen points
// somewhere: once the application exists (a routine of its constructor), a timer
// answers each box like a user and notes its text and icon. A save dialog is
// noted as "save dialog" and cancelled.
std::vector<std::pair<QString, QMessageBox::Icon>>* boxes_seen = nullptr;

void AnswerAndNoteBoxes() {
  auto* timer = new QTimer(QCoreApplication::instance());
  timer->setInterval(20);
  QObject::connect(timer, &QTimer::timeout, [] {
    QWidget* modal = QApplication::activeModalWidget();
    if (modal == nullptr || boxes_seen == nullptr) return;
    if (auto* dialog = qobject_cast<QFileDialog*>(modal)) {
      boxes_seen->emplace_back(QStringLiteral("save dialog"), QMessageBox::NoIcon);
      dialog->reject();
    } else if (auto* box = qobject_cast<QMessageBox*>(modal)) {
      boxes_seen->emplace_back(box->text(), box->icon());
      box->accept();
    }
  });
  timer->start();
}

TEST(Gui, AJobEndedByAnErrorShowsTheErrorAtTheEndOfTheRun) {
  SimulatedBus sim(BuiltinScenario());
  test::WatchedBus bus(sim);
  bus.enumeration_error = "the indicator's bus broke";
  std::vector<std::pair<QString, QMessageBox::Icon>> boxes;
  boxes_seen = &boxes;
  qAddPreRoutine(&AnswerAndNoteBoxes);

  std::string program = "frostmark-demo";
  char* argv[] = {program.data(), nullptr};
  EXPECT_EQ(RunGui(1, argv, &bus, {"frostmark-demo", {}}), 0);
  boxes_seen = nullptr;
  // No result message: the error is the only word, in an error box.
  EXPECT_EQ(boxes, (std::vector<std::pair<QString, QMessageBox::Icon>>{
                       {"the indicator's bus broke", QMessageBox::Critical}}));
}

// A signing identity that cannot be used: the program says so in one box
// before the indicator is read, and makes no report (no save dialog).
TEST(Gui, ABrokenSigningIdentityIsTheOneBoxAndNoReport) {
  const test::ScratchDir data;
  const fs::path signing = data / "frostmark" / "signing";
  fs::create_directories(signing);
  fs::permissions(data / "frostmark", fs::perms::owner_all);
  fs::permissions(signing, fs::perms::owner_all);
  std::ofstream(signing / "identity.pem") << "-----BEGIN PRIVATE KEY-----\nbroken\n";
  fs::permissions(signing / "identity.pem", fs::perms::owner_read | fs::perms::owner_write);
  const std::string saved_data = std::getenv("XDG_DATA_HOME");
  ::setenv("XDG_DATA_HOME", data.path().c_str(), 1);

  SimulatedBus sim(BuiltinScenario());
  test::WatchedBus bus(sim);
  bus.as_real_indicator = true;  // a simulated one's report is never signed
  std::vector<std::pair<QString, QMessageBox::Icon>> boxes;
  boxes_seen = &boxes;
  qAddPreRoutine(&AnswerAndNoteBoxes);
  std::string program = "frostmark-demo";
  char* argv[] = {program.data(), nullptr};
  EXPECT_EQ(RunGui(1, argv, &bus, {"frostmark-demo", {}}), 0);
  boxes_seen = nullptr;
  ::setenv("XDG_DATA_HOME", saved_data.c_str(), 1);

  ASSERT_EQ(boxes.size(), 1u) << testing::PrintToString(boxes);
  EXPECT_TRUE(boxes[0].first.startsWith("The report cannot be signed: "))
      << testing::PrintToString(boxes[0].first);
  EXPECT_EQ(bus.Calls(), 0) << "the indicator was read";
}

TEST(Gui, RussianMessageWithQtsOwnButtonInRussian) {
  int argc = 1;
  char name[] = "frostmark";
  char* argv[] = {name, nullptr};
  QApplication application(argc, argv);
  const QtTranslations qt_texts(kRussian);
  ASSERT_TRUE(qt_texts.Loaded()) << "qt6-translations-l10n is not installed";

  QtWindowThread window;
  QtUserServices user;
  const test::FixedLocaleClock clock;
  Job job(window, user, clock, nullptr, ValidateRequest({{"/nonexistent/report.pdf"}}, kRussian));

  QString shown;
  QTimer watcher;
  AnswerMessageBoxes(watcher, shown);
  TWorkerFrm form(job);
  TLogoFrm logo;
  form.show();
  watcher.start();
  QTimer::singleShot(10000, [&] { QApplication::exit(99); });
  EXPECT_EQ(QApplication::exec(), 0);
  EXPECT_EQ(shown, QString::fromUtf8("Ошибка валидации отчета!"));
  EXPECT_EQ(job.Wait().result_code, 5);
  // Qt's own buttons speak Russian too (its Russian "OK" is spelt as in English).
  QMessageBox question(QMessageBox::Question, {}, {}, QMessageBox::Yes | QMessageBox::No);
  EXPECT_EQ(question.button(QMessageBox::Yes)->text().remove(QLatin1Char('&')),
            QString::fromUtf8("Да"));
  EXPECT_EQ(question.button(QMessageBox::No)->text().remove(QLatin1Char('&')),
            QString::fromUtf8("Нет"));
}

// Runs frostmark-demo ARGUMENT where no display can be reached: its status,
// or 1 (with what it printed on stderr) when it did not print expected.
int RunWithoutDisplay(const char* argument, const std::string& expected) {
  ::unsetenv("DISPLAY");
  ::unsetenv("WAYLAND_DISPLAY");
  ::setenv("QT_QPA_PLATFORM", "xcb", 1);
  std::string program = "frostmark-demo", arg = argument;
  char* argv[] = {program.data(), arg.data(), nullptr};
  testing::internal::CaptureStdout();
  const int status = RunGui(2, argv, nullptr, {"frostmark-demo", "the usage\n"});
  const std::string printed = testing::internal::GetCapturedStdout();
  if (printed != expected) {
    std::fprintf(stderr, "printed: %s", printed.c_str());
    return 1;
  }
  return status;
}

TEST(GuiCommandLine, HelpAndVersionAnswerWithoutADisplay) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const std::string version = std::string("frostmark-demo ") + kVersionText + "\n";
  const struct {
    const char* argument;
    std::string printed;
  } cases[] = {
      {"--help", "the usage\n"},
      {"-h", "the usage\n"},
      {"--version", version},
      {"-V", version},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.argument);
    // In a process of its own where no display can be reached: making the
    // application there would end it at once.
    EXPECT_EXIT(std::exit(RunWithoutDisplay(c.argument, c.printed)), ::testing::ExitedWithCode(0),
                "");
  }
}

// Runs frostmark-demo ARGUMENT with standard output on a full disk, and exits
// with its status.
[[noreturn]] void RunToFullDisk(const char* argument) {
  if (std::freopen("/dev/full", "w", stdout) == nullptr) std::exit(1);
  std::string program = "frostmark-demo", arg = argument;
  char* argv[] = {program.data(), arg.data(), nullptr};
  std::exit(RunGui(2, argv, nullptr, {"frostmark-demo", "the usage\n"}));
}

TEST(GuiCommandLine, HelpAndVersionLostToAFullDiskAreNoSuccess) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  for (const char* argument : {"--help", "-V"}) {
    SCOPED_TRACE(argument);
    EXPECT_EXIT(RunToFullDisk(argument), ::testing::ExitedWithCode(kExitOutputNotWritten),
                "^frostmark-demo: cannot write to standard output: .+\n$");
  }
}

// Runs frostmark-demo with arguments (a report unless given) where the display
// is the one given (null: none set), and exits with its status.
[[noreturn]] void RunOnDisplay(const char* display,
                               std::vector<std::string> args = {"report.pdf"}) {
  ::unsetenv("WAYLAND_DISPLAY");
  if (display) {
    ::setenv("DISPLAY", display, 1);
  } else {
    ::unsetenv("DISPLAY");
  }
  ::setenv("QT_QPA_PLATFORM", "xcb", 1);
  args.insert(args.begin(), "frostmark-demo");
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  std::exit(RunGui(static_cast<int>(args.size()), argv.data(), nullptr,
                   {"frostmark-demo", "the usage\n"}));
}

TEST(GuiCommandLine, WithoutADisplayOneLineNamesTheCommandLine) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const struct {
    const char* display;
    const char* said;
  } cases[] = {
      {nullptr, "no display to show the window on \\(DISPLAY and WAYLAND_DISPLAY are not set\\)"},
      // An X display nobody serves (a socket path that does not exist).
      {"unix:/nonexistent/frostmark-test:0", "cannot show a window on the display"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.said);
    EXPECT_EXIT(RunOnDisplay(c.display), ::testing::ExitedWithCode(kExitNoDisplay),
                std::string("^frostmark-demo: ") + c.said +
                    "[^\n]*; to check a report without one: frostmark-cli validate FILE\n$");
  }
}

// A command line that is no use says so without a display too, on stderr
// alone; one with a single-dash word, which may be Qt's own option that only
// Qt could take out, gets the missing display.
TEST(GuiCommandLine, WithoutADisplayAUsageErrorIsStillOne) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const struct {
    std::vector<std::string> args;
    int status;
    const char* said;
  } cases[] = {
      {{"--bogus", "report.pdf"},
       kGuiExitUsage,
       "^frostmark-demo: unknown option '--bogus'\nfrostmark-demo: Try 'frostmark-demo --help' "
       "for more information\\.\n$"},
      {{"--language=de"}, kGuiExitUsage, "^frostmark-demo: --language is en or ru\n"},
      {{"--pick", "report.pdf"}, kGuiExitUsage, "^frostmark-demo: --pick asks for the reports"},
      {{"-reverse", "--bogus"}, kExitNoDisplay, "^frostmark-demo: no display to show the window"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args[0]);
    EXPECT_EXIT(RunOnDisplay(nullptr, c.args), ::testing::ExitedWithCode(c.status), c.said);
  }
}

// Whether the running application lays out from right to left (Qt's -reverse).
std::optional<bool> right_to_left_seen;

// The GUI's command line through the real program: a usage error goes to
// standard error and, as nobody reads that here (a pipe), into an error box
// with the same text; every REPORT is validated, each with its verdict box;
// "--" ends Qt's options as well as ours.
TEST(GuiCommandLine, UsageErrorsShowInABoxEachReportIsValidated) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const auto run = [](std::vector<std::string> args, const char* box_text) {
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    std::vector<std::pair<QString, QMessageBox::Icon>> boxes;
    boxes_seen = &boxes;
    qAddPreRoutine(&AnswerAndNoteBoxes);
    const int status =
        RunGui(static_cast<int>(args.size()), argv.data(), nullptr, {"frostmark", {}});
    const bool box_shown =
        boxes.size() == 1 && boxes[0].first == box_text && boxes[0].second == QMessageBox::Critical;
    std::exit(box_shown ? status : 1);
  };
  EXPECT_EXIT(run({"frostmark", "--bogus", "a.pdf"},
                  "frostmark: unknown option '--bogus'\n"
                  "frostmark: Try 'frostmark --help' for more information."),
              ::testing::ExitedWithCode(kGuiExitUsage),
              "frostmark: unknown option '--bogus'\n"
              "frostmark: Try 'frostmark --help' for more information.\n");
  EXPECT_EXIT(run({"frostmark", "--language=de"},
                  "frostmark: --language is en or ru\n"
                  "frostmark: Try 'frostmark --help' for more information."),
              ::testing::ExitedWithCode(kGuiExitUsage), "--language is en or ru");

  std::vector<std::pair<QString, QMessageBox::Icon>> boxes;
  boxes_seen = &boxes;
  qAddPreRoutine(&AnswerAndNoteBoxes);
  {
    std::string program = "frostmark", first = "/nonexistent/a.pdf", second = "/nonexistent/b.pdf";
    char* argv[] = {program.data(), first.data(), second.data(), nullptr};
    EXPECT_EQ(RunGui(3, argv, nullptr, {"frostmark", {}}), 0);
  }
  boxes_seen = nullptr;
  EXPECT_EQ(boxes, (std::vector<std::pair<QString, QMessageBox::Icon>>{
                       {"The report is invalid!", QMessageBox::Critical},
                       {"The report is invalid!", QMessageBox::Critical}}));

  // "-reverse" after "--" is the report: validated (no such file), not Qt's
  // option to lay the window out from right to left, nor the device job.
  boxes.clear();
  boxes_seen = &boxes;
  qAddPreRoutine(
      [] { QTimer::singleShot(0, [] { right_to_left_seen = QApplication::isRightToLeft(); }); });
  std::string program = "frostmark", end = "--", report = "-reverse";
  char* argv[] = {program.data(), end.data(), report.data(), nullptr};
  EXPECT_EQ(RunGui(3, argv, nullptr, {"frostmark", {}}), 0);
  boxes_seen = nullptr;
  EXPECT_EQ(right_to_left_seen, false);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].first, "The report is invalid!");
}

}  // namespace
}  // namespace fm
