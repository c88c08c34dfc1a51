// GUI start-up on Qt: the toolkit's part of the desktop session (app/DesktopSession.h):
// the application, WorkerFrm (which starts the job) and LogoFrm, the loop.
#include "app/gui/GuiStartup.h"

#include <QApplication>
#include <QMessageBox>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/DesktopSession.h"
#include "app/gui/AppIcon.h"
#include "app/gui/Logo.h"
#include "app/gui/Main.h"
#include "app/gui/NoDisplay.h"
#include "app/gui/QtTranslations.h"
#include "platform/LocaleClock.h"
#include "platform/ProgramStart.h"
#include "platform/qt/QtUserServices.h"
#include "platform/qt/QtWindowThread.h"

namespace fm {
namespace {

class QtDesktop final : public DesktopToolkit {
 public:
  QtDesktop(int argc, char** argv, const char* program) : program_(program) {
    // Everything after "--" is ours: Qt sees only what comes before it.
    int end = 1;
    while (end < argc && std::string_view(argv[end]) != "--") ++end;
    qt_.assign(argv, argv + end);
    qt_.push_back(nullptr);
    qt_count_ = end;
    rest_.assign(argv + end, argv + argc);
  }

  std::vector<std::string> Arguments() override {
    std::vector<std::string> args(qt_.begin() + 1, qt_.begin() + qt_count_);
    args.insert(args.end(), rest_.begin(), rest_.end());
    return args;
  }

  std::vector<std::string> StartWindows(const UsageStatus& usage_status) override {
    // Qt's own options are single-dash words before "--" (-reverse, -style
    // NAME): with one of them given, the program's arguments cannot be told
    // apart before Qt has read its own, and a missing display is all there is
    // to say.
    const std::vector<std::string> given = Arguments();
    std::optional<NoDisplayGuard> no_display(std::in_place, program_, [&]() -> int {
      for (const std::string& arg : given) {
        if (arg == "--") break;
        if (arg.size() > 1 && arg[0] == '-' && arg[1] != '-') return 0;
      }
      return usage_status(given);
    });
    // Takes Qt's own options out of qt_.
    application_.emplace(qt_count_, qt_.data());
    no_display.reset();
    QApplication::setApplicationName(QStringLiteral("Frostmark-MU"));
    // The taskbar groups the windows under the program's menu entry (named as
    // the program: frostmark.desktop, frostmark-demo.desktop) and shows its icon.
    QGuiApplication::setDesktopFileName(QString::fromUtf8(program_));
    QApplication::setWindowIcon(ApplicationIcon());
    QApplication::setQuitOnLastWindowClosed(true);
    window_.emplace();
    return Arguments();
  }

  bool PrintOutput(const std::string& text) override {
    return std::fputs(text.c_str(), stdout) >= 0 && std::fflush(stdout) == 0;
  }
  void PrintError(const std::string& text) override { std::fputs(text.c_str(), stderr); }
  bool ErrorsReachUser() override { return StandardErrorIsTerminal(); }

  void UseLanguage(int language) override { translations_.emplace(language); }
  WindowThread& Window() override { return *window_; }
  UserServices& User() override { return user_; }

  void RunBusyWindow(Job& job) override {
    TWorkerFrm WorkerFrm(job);  // the job runs from here on
    user_.SetWindow(&WorkerFrm);
    TLogoFrm LogoFrm;
    WorkerFrm.show();
    QApplication::exec();
    user_.SetWindow(nullptr);
  }

  void ShowError(const std::string& message) override {
    QMessageBox box(QMessageBox::Critical, QCoreApplication::applicationName(),
                    QString::fromStdString(message), QMessageBox::Ok);
    box.exec();
  }

 private:
  const char* program_;
  std::vector<char*> qt_;    // the program's name and what precedes "--", null-terminated
  int qt_count_ = 0;         // the count Qt's application takes and updates
  std::vector<char*> rest_;  // "--" and after; empty without "--"
  std::optional<QApplication> application_;
  std::optional<QtWindowThread> window_;
  std::optional<QtTranslations> translations_;
  QtUserServices user_;
};

}  // namespace

int RunGui(int argc, char** argv, HidBus* hid, const GuiProgram& program) {
  QtDesktop toolkit(argc, argv, program.name);
  const SystemLocaleClock clock;
  return RunDesktopSession({program.name, program.usage, hid}, toolkit, clock);
}

}  // namespace fm
