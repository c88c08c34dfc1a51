// frostmark-cli: the program's jobs without a display, for scripts and servers.
// Parses the command line, runs one command unit, returns its exit status; an
// error that escapes a command ends it with the internal-error status.
#include <cstring>
#include <ctime>
#include <iostream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/JobRequest.h"
#include "app/Language.h"
#include "app/Texts.h"
#include "cli/Bus.h"
#include "cli/CommandDump.h"
#include "cli/CommandReport.h"
#include "cli/CommandSigning.h"
#include "cli/CommandValidate.h"
#include "cli/ExitStatus.h"
#include "cli/MessageStream.h"
#include "cli/Options.h"
#include "cli/OutputStream.h"
#include "cli/Usage.h"
#include "identity/SigningIdentity.h"
#include "platform/EscapeControl.h"
#include "platform/Exception.h"
#include "platform/FileDescriptor.h"
#include "platform/LocaleClock.h"
#include "platform/Passphrase.h"
#include "platform/ProgramStart.h"
#include "sim/Scenario.h"
#include "trust/TrustAnchors.h"
#include "trust/TrustStore.h"

namespace {

using namespace fm::cli;
using fm::JobRequest;
using fm::ReportTarget;

// What a command asks of the job. The command line tells the result itself.
JobRequest RequestOf(const CommandLine& line) {
  // The parser let only a language ChooseLanguage knows through.
  const int language = fm::ChooseLanguage(line.language).value_or(fm::kEnglish);
  JobRequest request;
  switch (line.command) {
    case Command::kValidate: {
      std::vector<fm::ReportSource> reports;
      for (const std::string& file : line.files) reports.push_back({file, file == "-"});
      request = fm::ValidateRequest(std::move(reports), language);
      request.check.require_signature = line.require_signature;
      // The names are UTF-8: a path made of a plain string would read them in
      // the Windows code page, and a Cyrillic name would trust nothing.
      for (const std::string& cert : line.trust)
        request.check.trust.files.emplace_back(std::u8string(cert.begin(), cert.end()));
      request.check.trust.system_store = line.system_trust;
      break;
    }
    case Command::kReport: {
      ReportTarget target;
      if (line.output == "-") {
        target.kind = ReportTarget::Kind::kStream;
        target.stream = &std::cout;
      } else {
        target.kind = ReportTarget::Kind::kPath;
        target.path = line.output.value_or("");
        target.replace = line.force;
      }
      target.open = line.open;
      request = fm::ReportRequest(std::move(target), language);
      // The job checks the identity before it reads the indicator: one that
      // cannot be used never lets an unsigned report out.
      request.sign = !line.no_sign;
      break;
    }
    default:
      request = fm::DumpRequest(language);
      break;
  }
  request.indicator_serial = line.device;
  request.show_result = false;
  return request;
}

// A usage error, in the one style every one has: the message, then where help is.
int UsageError(std::ostream& err, const std::string& message) {
  err << fm::EscapeControl(message) << "\nTry 'frostmark-cli --help' for more information.\n";
  return kExitUsage;
}

int Run(const CommandLine& line, std::ostream& err) {
  if (line.command == Command::kHelp) {
    std::cout << (line.help_topic ? CommandUsageText(*line.help_topic) : UsageText());
    return kExitOk;
  }
  if (line.command == Command::kVersion) {
    std::cout << VersionText();
    return kExitOk;
  }
  if (line.command == Command::kSigning) {
    const SigningContext context{fm::SigningFolder(), std::time(nullptr),
                                 fm::ReadPassphraseFromTerminal};
    return RunSigning(line.signing, context, std::cout, err);
  }
  JobRequest request = RequestOf(line);
  if (line.command == Command::kValidate) {
    // A missing file, a folder or a file that is no certificate would silently
    // trust nothing. Read through the platform's file stream, so that a name in
    // UTF-8 opens on every platform.
    for (const std::string& cert : line.trust) {
      try {
        fm::ReadCertificateFile(cert);
      } catch (const fm::SigningError& e) {
        return UsageError(err, std::string("validate: --trust: ") + e.what());
      }
    }
    return RunValidate(std::move(request), {line.json, line.quiet, line.csv}, std::cout, err);
  }

  // A PDF is no text for a terminal (as gzip will not write compressed data
  // to one).
  if (request.save.kind == ReportTarget::Kind::kStream && fm::IsTerminal(fm::kStandardOutput)) {
    return UsageError(err,
                      "report: -o - does not write the report to a terminal; redirect "
                      "standard output or give -o FILE");
  }
  std::unique_ptr<fm::HidBus> bus;
  try {
    bus = OpenBus(line.simulate);
  } catch (const fm::ScenarioError& e) {
    return UsageError(err, e.what());
  }
  if (line.command == Command::kReport) return RunReport(*bus, request, std::cout, err);
  const fm::SystemLocaleClock clock;
  return RunDump(*bus, request, line.json, clock, std::cout, err);
}

int Main(int argc, char** argv, std::ostream& err) {
  try {
    CommandLine line;
    std::string error;
    if (!ParseCommandLine(fm::ProgramArguments(argc, argv), line, error)) {
      return UsageError(err, error);
    }
    line.files = fm::ExpandOperands(line.files);
    return Run(line, err);
  } catch (...) {
    err << fm::ExceptionMessage(std::current_exception()) << '\n';
    return kExitSoftware;
  }
}

}  // namespace

int main(int argc, char** argv) {
  fm::LoadLibrariesFromSystemFolderOnly();
  fm::UseBinaryStandardStreams();
  // Every line on standard error starts with the program's name.
  LinePrefixBuffer prefixed(*std::cerr.rdbuf(), "frostmark-cli: ");
  std::ostream err(&prefixed);
  // Every write to standard output is checked, the last one included: output
  // lost to a closed pipe or a full disk ends in its own status.
  CheckedOutputBuffer checked(fm::kStandardOutput);
  std::streambuf* const original = std::cout.rdbuf(&checked);
  const int status = Main(argc, argv, err);
  std::cout.rdbuf(original);
  if (const int error = checked.Finish()) {
    err << "cannot write to standard output: " << std::strerror(error) << '\n';
    return kExitOutput;
  }
  return status;
}
