// Running a program the way a script does: through the shell, with its standard
// output, standard error and exit status captured.
#pragma once

#include <initializer_list>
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

// Those of programs that are not on the PATH, as "a, b"; empty when all are.
// A test that needs an outside checker skips visibly with them ("not installed
// here: ..."); CI installs every one (scripts/install-deps.sh).
std::string MissingPrograms(std::initializer_list<const char*> programs);

}  // namespace fm::test

// The skip itself, at the top of a test body (GoogleTest's GTEST_SKIP).
#define NEEDS_PROGRAMS(...)                                                                     \
  if (const std::string missing = ::fm::test::MissingPrograms({__VA_ARGS__}); !missing.empty()) \
  GTEST_SKIP() << "not installed here: " << missing
