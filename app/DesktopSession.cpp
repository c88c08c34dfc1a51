// The desktop programs' run, toolkit aside.
#include "app/DesktopSession.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <exception>

#include "app/Language.h"
#include "app/ReportSaveDialog.h"
#include "cmdline/GuiCommandLine.h"
#include "cmdline/GuiUsage.h"
#include "platform/EscapeControl.h"
#include "platform/Exception.h"
#include "platform/ProgramStart.h"

namespace fm {
namespace {

// The usage or the version: a text lost to a closed standard output or a full
// disk ends in its own status and one line on stderr, as in frostmark-cli.
int PrintInfo(DesktopToolkit& toolkit, const char* program, const std::string& text) {
  errno = 0;
  if (toolkit.PrintOutput(text)) return kGuiExitOk;
  toolkit.PrintError(std::string(program) +
                     ": cannot write to standard output: " + std::strerror(errno) + "\n");
  return kExitOutputNotWritten;
}

// What is wrong with a command line; "" when nothing is.
std::string CommandLineError(const char* program, const std::vector<std::string>& args,
                             GuiCommandLine& line) {
  std::string error;
  ParseGuiCommandLine(program, args, line, error);
  return error;
}

std::string UsageText(const char* program, const std::string& message) {
  const std::string name(program);
  return name + ": " + EscapeControl(message) + "\n" + name + ": Try '" + name +
         " --help' for more information.\n";
}

// A usage error on standard error, and where nobody would read it there (a
// program started from the desktop's menu, or by dropping files on it) in a
// message box too.
int UsageError(DesktopToolkit& toolkit, const char* program, const std::string& message) {
  const std::string text = UsageText(program, message);
  toolkit.PrintError(text);
  if (!toolkit.ErrorsReachUser()) toolkit.ShowError(text.substr(0, text.size() - 1));
  return kGuiExitUsage;
}

// The request of a command line that asks for a job: the reports to validate,
// each in turn, or a report of the indicator, signed with the stored identity
// when there is one. An empty REPORT is no report.
JobRequest RequestOf(std::vector<std::string> reports, int language) {
  std::erase(reports, std::string());
  if (reports.empty()) {
    JobRequest request = ReportRequest({}, language);
    request.sign = true;
    return request;
  }
  std::vector<ReportSource> sources;
  for (std::string& report : reports) sources.push_back({std::move(report)});
  return ValidateRequest(std::move(sources), language);
}

}  // namespace

int RunDesktopSession(const DesktopProgram& program, DesktopToolkit& toolkit,
                      const LocaleClock& clock) {
  // Asked before the window system starts: it may need a display.
  switch (FindInfoRequest(toolkit.Arguments())) {
    case InfoRequest::kHelp:
      return PrintInfo(toolkit, program.name, program.usage);
    case InfoRequest::kVersion:
      return PrintInfo(toolkit, program.name, GuiVersionText(program.name));
    case InfoRequest::kNone:
      break;
  }
  // Without a display, a command line that is no use is still a usage error,
  // said on standard error alone (no box can show).
  const std::vector<std::string> args =
      toolkit.StartWindows([&](const std::vector<std::string>& given) -> int {
        GuiCommandLine line;
        const std::string error = CommandLineError(program.name, given, line);
        if (error.empty()) return 0;
        toolkit.PrintError(UsageText(program.name, error));
        return kGuiExitUsage;
      });
  GuiCommandLine line;
  if (const std::string error = CommandLineError(program.name, args, line); !error.empty())
    return UsageError(toolkit, program.name, error);
  // "frostmark *.pdf" typed at a Windows prompt, as frostmark-cli does.
  line.reports = ExpandOperands(line.reports);
  if (line.help) return PrintInfo(toolkit, program.name, program.usage);
  if (line.version) return PrintInfo(toolkit, program.name, GuiVersionText(program.name));
  const int language = *ChooseLanguage(line.language);
  toolkit.UseLanguage(language);
  try {
    if (line.pick) {
      const TsiLang texts(WorkerFrmTexts(), language);
      line.reports = toolkit.User().ExecuteOpenDialog(MakeReportOpenDialog(texts));
      // Cancelled: nothing was asked for, nothing to say.
      if (line.reports.empty()) return kGuiExitOk;
    }
    Job job(toolkit.Window(), toolkit.User(), clock, program.hid,
            RequestOf(std::move(line.reports), language));
    toolkit.RunBusyWindow(job);
    // An error that ended the job would otherwise end the program without a
    // word; the job has told why a report cannot be signed itself.
    const JobOutcome outcome = job.Wait();
    if (outcome.failure && outcome.failure.kind != JobFailure::Kind::kCannotSign)
      toolkit.ShowError(outcome.failure.message);
  } catch (...) {
    toolkit.ShowError(ExceptionMessage(std::current_exception()));
  }
  return kGuiExitOk;
}

}  // namespace fm
