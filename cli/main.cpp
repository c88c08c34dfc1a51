// frostmark-cli: the program's jobs without a display, for scripts and servers.
// Parses the command line and runs the command it names (each command's unit
// is named by its row in cli/Options.cpp); an error that escapes a command
// ends it with the internal-error status, and output that could not be
// written with the output status.
#include <cstring>
#include <iostream>
#include <string>

#include "cli/CommandLineRequest.h"
#include "cli/ExitStatus.h"
#include "cli/MessageStream.h"
#include "cli/Options.h"
#include "cli/OutputStream.h"
#include "cli/Usage.h"
#include "platform/Exception.h"
#include "platform/FileDescriptor.h"
#include "platform/ProgramStart.h"

namespace {

using namespace fm::cli;

int Main(int argc, char** argv, std::ostream& err) {
  try {
    CommandLine line;
    std::string error;
    if (!ParseCommandLine(fm::ProgramArguments(argc, argv), line, error)) {
      return UsageError(err, error);
    }
    if (line.version) {
      std::cout << VersionText();
      return kExitOk;
    }
    line.files = fm::ExpandOperands(line.files);
    return line.command->run(line, err);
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
