// The GUI under Qt's offscreen platform: the window, its ring, the message box,
// and the program ending by itself once the box is dismissed.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include "app/Job.h"
#include "app/gui/GuiStartup.h"
#include "app/gui/Logo.h"
#include "app/gui/Main.h"
#include "app/gui/QtTranslations.h"
#include "platform/qt/QtUserServices.h"
#include "platform/qt/QtWindowThread.h"
#include "resources/Version.h"
#include "support/FixedLocaleClock.h"

namespace fm {
namespace {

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
  Job job(window, user, clock, nullptr, "/nonexistent/report.pdf");

  QString shown;
  int ring_steps_seen = 0;
  int last_step = -1;
  // Watch the ring turn, then answer the message box like a user.
  QTimer watcher;
  AnswerMessageBoxes(watcher, shown);

  TWorkerFrm form(job);
  TLogoFrm logo(job);
  QTimer ring_probe;
  ring_probe.setInterval(30);
  QObject::connect(&ring_probe, &QTimer::timeout, [&] {
    if (form.RingStep() != last_step) {
      last_step = form.RingStep();
      ++ring_steps_seen;
    }
  });

  EXPECT_TRUE(form.windowFlags() & Qt::FramelessWindowHint);
  EXPECT_EQ(form.size(), QSize(76, 76));
  EXPECT_EQ(form.windowTitle(), "Frostmark-MU");
  EXPECT_FALSE(logo.isVisible());
  EXPECT_EQ(logo.Image1.Width(), 90);
  EXPECT_EQ(logo.SaveDialog1.DefaultExt, "pdf");
  EXPECT_EQ(logo.SaveDialog1.Filter, "Adobe PDF (*.PDF)|*.PDF");

  form.show();
  // The worker blocks in its first hand-over until the loop runs; hold the
  // message back a moment so the ring can be seen turning.
  QTimer::singleShot(350, [&] { watcher.start(); });
  ring_probe.start();
  // A safety net: a hung program fails the test instead of the whole run.
  QTimer::singleShot(10000, [&] { QApplication::exit(99); });
  EXPECT_EQ(QApplication::exec(), 0);
  EXPECT_EQ(shown, "The report is invalid!");
  EXPECT_FALSE(form.isVisible());
  EXPECT_GE(ring_steps_seen, 2);
  EXPECT_EQ(job.Wait().result_code, 5);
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
  Job job(window, user, clock, nullptr, "/nonexistent/report.pdf", kRussian);

  QString shown;
  QTimer watcher;
  AnswerMessageBoxes(watcher, shown);
  TWorkerFrm form(job);
  TLogoFrm logo(job);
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

TEST(GuiCommandLine, HelpAndVersionAnswerWithoutAWindow) {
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
    std::string program = "frostmark-demo", argument = c.argument;
    char* argv[] = {program.data(), argument.data(), nullptr};
    testing::internal::CaptureStdout();
    EXPECT_EQ(RunGui(2, argv, nullptr, {"frostmark-demo", "the usage\n"}), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), c.printed);
    EXPECT_EQ(QCoreApplication::instance(), nullptr) << "no application, so no display needed";
  }
}

}  // namespace
}  // namespace fm
