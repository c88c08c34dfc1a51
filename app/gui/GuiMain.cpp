// GUI start-up: application, WorkerFrm (which starts the job), LogoFrm, loop.
#include "app/gui/GuiMain.h"

#include <QApplication>
#include <QMessageBox>
#include <exception>

#include "app/Job.h"
#include "app/gui/AppIcon.h"
#include "app/gui/Logo.h"
#include "app/gui/Main.h"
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

int RunGui(int argc, char** argv, HidBus* hid) {
  QApplication application(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Frostmark-MU"));
  // The taskbar groups the windows under the menu entry and shows its icon.
  QGuiApplication::setDesktopFileName(QStringLiteral("frostmark"));
  QApplication::setWindowIcon(ApplicationIcon());
  QApplication::setQuitOnLastWindowClosed(true);
  try {
    QtWindowThread window;
    QtUserServices user;
    SystemLocaleClock clock;
    // Qt has taken its own options out of the arguments by now.
    Job job(window, user, clock, hid, QCoreApplication::arguments().value(1).toStdString());

    TWorkerFrm WorkerFrm(job);  // the job runs from here on
    user.SetWindow(&WorkerFrm);
    TLogoFrm LogoFrm(job);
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
