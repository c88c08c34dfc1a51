// Running a program the way a script does: through the shell, with its standard
// output, standard error and exit status captured.
#pragma once

#include <string>

namespace fm::test {

struct CommandResult {
  int status = -1;  // the exit status; -1 when it did not exit normally
  std::string out;
  std::string err;
};

// The argument quoted for /bin/sh, whatever bytes it holds.
std::string Quoted(const std::string& arg);

// Runs command with /bin/sh and waits for its end; throws when it cannot start.
CommandResult RunCommand(const std::string& command);

}  // namespace fm::test
