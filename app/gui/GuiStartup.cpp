// GUI start-up: the command line, the application, WorkerFrm (which starts the
// job), LogoFrm, the loop.
#include "app/gui/GuiStartup.h"

#include <QApplication>
#include <QMessageBox>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <exception>
#include <optional>
#include <string>
#include <vector>

#include "app/Job.h"
#include "app/gui/AppIcon.h"
#include "app/gui/GuiCommandLine.h"
#include "app/gui/Logo.h"
#include "app/gui/Main.h"
#include "app/gui/NoDisplay.h"
#include "app/gui/QtTranslations.h"
#include "cmdline/GuiUsage.h"
#include "platform/EscapeControl.h"
#include "platform/Exception.h"
#include "platform/LocaleClock.h"
#include "platform/qt/QtUserServices.h"
#include "platform/qt/QtWindowThread.h"
#include "platform/siLang.h"
#include "resources/TextKeys.h"
#include "sign/SignReport.h"
#include "sign/SigningIdentity.h"

namespace fm {
namespace {

void ShowException(const std::string& message) {
  QMessageBox box(QMessageBox::Critical, QCoreApplication::applicationName(),
                  QString::fromStdString(message), QMessageBox::Ok);
  box.exec();
}

// Prints the usage or the version: a text lost to a closed standard output or
// a full disk ends in its own status and one line on stderr, as in frostmark-cli.
int PrintInfo(const char* program, const std::string& text) {
  errno = 0;
  if (std::fputs(text.c_str(), stdout) >= 0 && std::fflush(stdout) == 0) return 0;
  std::fprintf(stderr, "%s: cannot write to standard output: %s\n", program, std::strerror(errno));
  return kExitOutputNotWritten;
}

}  // namespace

int RunGui(int argc, char** argv, HidBus* hid, const GuiProgram& program) {
  switch (FindInfoRequest(argc, argv)) {
    case InfoRequest::kHelp:
      return PrintInfo(program.name, program.usage);
    case InfoRequest::kVersion:
      return PrintInfo(program.name, GuiVersionText(program.name));
    case InfoRequest::kNone:
      break;
  }
  // Everything after "--" is ours: Qt sees only what comes before it.
  QtArguments arguments = SplitAtEndOfOptions(argc, argv);
  std::optional<NoDisplayGuard> no_display(program.name);
  // Takes Qt's own options out of arguments.qt.
  QApplication application(arguments.qt_count, arguments.qt.data());
  no_display.reset();
  QApplication::setApplicationName(QStringLiteral("Frostmark-MU"));
  // The taskbar groups the windows under the program's menu entry (named as
  // the program: frostmark.desktop, frostmark-demo.desktop) and shows its icon.
  QGuiApplication::setDesktopFileName(QString::fromUtf8(program.name));
  QApplication::setWindowIcon(ApplicationIcon());
  QApplication::setQuitOnLastWindowClosed(true);
  std::vector<std::string> args(arguments.qt.begin() + 1,
                                arguments.qt.begin() + arguments.qt_count);
  args.insert(args.end(), arguments.rest.begin(), arguments.rest.end());
  GuiCommandLine line;
  std::string error;
  if (!ParseGuiCommandLine(program.name, args, line, error)) {
    std::fprintf(stderr, "%s: %s\n%s: Try '%s --help' for more information.\n", program.name,
                 EscapeControl(error).c_str(), program.name, program.name);
    return 64;
  }
  if (line.help || line.version) {
    return PrintInfo(program.name, line.help ? program.usage : GuiVersionText(program.name));
  }
  const QtTranslations qt_texts(line.language);
  try {
    QtWindowThread window;
    QtUserServices user;
    SystemLocaleClock clock;
    JobRequest request = line.report.empty() ? ReportRequest({}, line.language)
                                             : ValidateRequest({{line.report}}, line.language);
    // A signing identity that cannot be used is said before the indicator
    // is read, and no report is made unsigned in its place.
    request.sign = true;
    Job job(window, user, clock, hid, std::move(request));

    TWorkerFrm WorkerFrm(job);  // the job runs from here on
    user.SetWindow(&WorkerFrm);
    TLogoFrm LogoFrm;
    WorkerFrm.show();
    QApplication::exec();

    // An error that ended the job would otherwise end the program without a word.
    const JobOutcome outcome = job.Wait();
    if (outcome.failure && outcome.failure.kind != JobFailure::Kind::kCannotSign)
      ShowException(outcome.failure.message);
  } catch (...) {
    ShowException(ExceptionMessage(std::current_exception()));
  }
  return 0;
}

}  // namespace fm
