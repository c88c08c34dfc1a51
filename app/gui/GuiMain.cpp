// GUI start-up: application, WorkerFrm (which starts the worker), LogoFrm, loop.
#include "app/gui/GuiMain.h"

#include <QApplication>
#include <QMessageBox>
#include <exception>

#include "app/gui/Logo.h"
#include "app/gui/Main.h"
#include "app/Texts.h"
#include "platform/LocaleClock.h"
#include "platform/qt/QtUserServices.h"
#include "platform/qt/QtWindowThread.h"

namespace fm {
namespace {

void ShowException(const QString& message) {
  QMessageBox box(QMessageBox::Critical, QCoreApplication::applicationName(), message, QMessageBox::Ok);
  box.exec();
}

}  // namespace

int RunGui(int argc, char** argv, HidBus* hid) {
  QApplication application(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Frostmark-MU"));
  QApplication::setQuitOnLastWindowClosed(true);
  try {
    QtWindowThread window;
    QtUserServices user;
    SystemLocaleClock clock;
    const TsiLang siLang_WorkerFrm(WorkerFrmTexts(), kEnglish);

    WorkerEnvironment environment;
    // Qt has taken its own options out of the arguments by now.
    environment.param1 = QCoreApplication::arguments().value(1).toStdString();
    environment.window = &window;
    environment.texts = &siLang_WorkerFrm;
    environment.user = &user;
    environment.clock = &clock;
    environment.hid = hid;

    TWorkerFrm WorkerFrm(environment);  // the worker runs from here on
    TLogoFrm LogoFrm;
    // The worker reaches these only in window-thread jobs, which cannot run
    // before the loop below.
    environment.logo = &LogoFrm.Image1;
    environment.save_dialog = &LogoFrm.SaveDialog1;

    WorkerFrm.show();
    QApplication::exec();

    // An error that ended the job would otherwise end the program without a word.
    WorkerFrm.Worker().WaitFor();
    if (const std::exception_ptr error = WorkerFrm.Worker().FatalException()) {
      try {
        std::rethrow_exception(error);
      } catch (const std::exception& e) {
        ShowException(QString::fromStdString(e.what()));
      } catch (...) {
        ShowException(QString());
      }
    }
  } catch (const std::exception& e) {
    ShowException(QString::fromStdString(e.what()));
  } catch (...) {
    ShowException(QString());
  }
  return 0;
}

}  // namespace fm
