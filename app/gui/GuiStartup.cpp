// GUI start-up: the command line, the application, WorkerFrm (which starts the
// job), LogoFrm, the loop.
#include "app/gui/GuiStartup.h"

#include <QApplication>
#include <QFileInfo>
#include <QMessageBox>
#include <cstdio>
#include <exception>
#include <optional>

#include "app/Job.h"
#include "app/gui/AppIcon.h"
#include "app/gui/GuiCommandLine.h"
#include "app/gui/Logo.h"
#include "app/gui/Main.h"
#include "app/gui/NoDisplay.h"
#include "app/gui/QtTranslations.h"
#include "cmdline/GuiUsage.h"
#include "platform/Exception.h"
#include "platform/LocaleClock.h"
#include "platform/qt/QtUserServices.h"
#include "platform/qt/QtWindowThread.h"

namespace fm {
namespace {

void ShowException(const std::string& message) {
  QMessageBox box(QMessageBox::Critical, QCoreApplication::applicationName(),
                  QString::fromStdString(message), QMessageBox::Ok);
  box.exec();
}

}  // namespace

int RunGui(int argc, char** argv, HidBus* hid, const GuiProgram& program) {
  switch (FindInfoRequest(argc, argv)) {
    case InfoRequest::kHelp:
      std::fputs(program.usage.c_str(), stdout);
      return 0;
    case InfoRequest::kVersion:
      std::fputs(GuiVersionText(program.name).c_str(), stdout);
      return 0;
    case InfoRequest::kNone:
      break;
  }
  std::optional<NoDisplayGuard> no_display(program.name);
  // Takes Qt's own options out of argc and argv.
  QApplication application(argc, argv);
  no_display.reset();
  QApplication::setApplicationName(QStringLiteral("Frostmark-MU"));
  // The taskbar groups the windows under the program's menu entry (named as
  // the program: frostmark.desktop, frostmark-demo.desktop) and shows its icon.
  QGuiApplication::setDesktopFileName(QString::fromUtf8(program.name));
  QApplication::setWindowIcon(ApplicationIcon());
  QApplication::setQuitOnLastWindowClosed(true);
  GuiCommandLine line;
  QString error;
  if (!ParseCommandLine(QCoreApplication::arguments(), line, error)) {
    std::fprintf(stderr, "%s: %s\n",
                 qPrintable(QFileInfo(QCoreApplication::arguments().value(0)).fileName()),
                 qPrintable(error));
    return 64;
  }
  line.report = ReportOperand(argc, argv);
  const QtTranslations qt_texts(line.language);
  try {
    QtWindowThread window;
    QtUserServices user;
    SystemLocaleClock clock;
    Job job(window, user, clock, hid,
            line.report.empty() ? ReportRequest({}, line.language)
                                : ValidateRequest({{line.report}}, line.language));

    TWorkerFrm WorkerFrm(job);  // the job runs from here on
    user.SetWindow(&WorkerFrm);
    TLogoFrm LogoFrm;
    WorkerFrm.show();
    QApplication::exec();

    // An error that ended the job would otherwise end the program without a word.
    const JobOutcome outcome = job.Wait();
    if (!outcome.error.empty()) ShowException(outcome.error);
  } catch (...) {
    ShowException(ExceptionMessage(std::current_exception()));
  }
  return 0;
}

}  // namespace fm
