// Program start on Linux: arguments are bytes already, streams binary.
#include "platform/ProgramStart.h"

#include <unistd.h>

namespace fm {

void LoadLibrariesFromSystemFolderOnly() {}

std::vector<std::string> ProgramArguments(int argc, char** argv) {
  return argc > 1 ? std::vector<std::string>(argv + 1, argv + argc) : std::vector<std::string>();
}

std::vector<std::string> ExpandOperands(const std::vector<std::string>& operands) {
  return operands;
}

void UseBinaryStandardStreams() {}

bool StandardErrorIsTerminal() { return ::isatty(STDERR_FILENO) == 1; }

}  // namespace fm
