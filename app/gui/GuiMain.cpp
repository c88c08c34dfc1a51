// GUI start-up: application, WorkerFrm (which starts the job), LogoFrm, loop.
#include "app/gui/GuiMain.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QFileInfo>
#include <QMessageBox>
#include <cstdio>
#include <exception>
#include <optional>
#include <string_view>

#include "app/GuiUsage.h"
#include "app/Job.h"
#include "app/Language.h"
#include "app/gui/AppIcon.h"
#include "app/gui/Logo.h"
#include "app/gui/Main.h"
#include "app/gui/QtTranslations.h"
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

// What the command line asks for once Qt has taken its own options out.
struct GuiCommandLine {
  int language = kEnglish;
  std::string report;  // a report to validate (the bytes given), or empty
};

// -h/--help or -V/--version among the options: answered before the window
// system is needed, so that they work without a display too.
enum class InfoRequest { kNone, kHelp, kVersion };
InfoRequest FindInfoRequest(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--") break;
    if (arg == "-h" || arg == "--help") return InfoRequest::kHelp;
    if (arg == "-V" || arg == "--version") return InfoRequest::kVersion;
  }
  return InfoRequest::kNone;
}

// The REPORT operand as the bytes it was given: a file name need not be valid
// in the locale's encoding (one in a legacy code page), and a round trip
// through QString would change it. The parser has checked the syntax by then,
// so options are what begins with "-" before "--", and --language takes the
// next argument when its value is not joined with "=".
std::string ReportOperand(int argc, char** argv) {
  bool options = true;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (options && arg == "--") {
      options = false;
    } else if (options && arg.size() > 1 && arg[0] == '-') {
      if (arg == "--language") ++i;
    } else {
      return std::string(arg);
    }
  }
  return {};
}

// [--language en|ru] [REPORT]; false with a message for anything else.
bool ParseCommandLine(const QStringList& arguments, GuiCommandLine& line, QString& error) {
  QCommandLineParser parser;
  const QCommandLineOption language(QStringLiteral("language"),
                                    QStringLiteral("Messages and reports in English or Russian."),
                                    QStringLiteral("en|ru"));
  parser.addOption(language);
  parser.addPositionalArgument(QStringLiteral("REPORT"), QStringLiteral("A report to validate."),
                               QStringLiteral("[REPORT]"));
  if (!parser.parse(arguments)) {
    error = parser.errorText();
    return false;
  }
  std::optional<std::string> option;
  if (parser.isSet(language)) option = parser.value(language).toStdString();
  const std::optional<int> chosen = ChooseLanguage(option);
  if (!chosen) {
    error = QStringLiteral("--language is en or ru");
    return false;
  }
  line.language = *chosen;
  return true;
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
  // Takes Qt's own options out of argc and argv.
  QApplication application(argc, argv);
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
    Job job(window, user, clock, hid, line.report, line.language);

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
