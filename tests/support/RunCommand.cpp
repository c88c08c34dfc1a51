// Commands through popen, their standard error through a scratch file.
#include "support/RunCommand.h"

#if !defined(_WIN32)
#include <sys/wait.h>
#endif

#include <cstdio>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "support/ScratchDir.h"

namespace fm::test {

std::string Quoted(const std::string& arg) {
  std::string quoted = "'";
  for (const char c : arg) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

#if defined(_WIN32)
// The outside checkers (qpdf, poppler's tools) are Linux programs, which a
// Windows program under wine cannot start: the suites that need them run in the
// Linux build, and the Windows reports are compared with the Linux ones there.
CommandResult RunCommand(const std::string& command) {
  throw std::runtime_error("cannot run " + command + " on Windows");
}
#else
CommandResult RunCommand(const std::string& command) {
  const ScratchDir scratch;
  const std::string err_file = (scratch / "stderr").string();
  const std::string shell = "{ " + command + "\n} 2>" + Quoted(err_file);
  FILE* pipe = ::popen(shell.c_str(), "r");
  if (pipe == nullptr) throw std::runtime_error("cannot run " + command);
  CommandResult result;
  char chunk[4096];
  std::size_t n = 0;
  while ((n = std::fread(chunk, 1, sizeof chunk, pipe)) > 0) result.out.append(chunk, n);
  const int status = ::pclose(pipe);
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  std::ifstream err(err_file, std::ios::binary);
  result.err.assign(std::istreambuf_iterator<char>(err), {});
  return result;
}

#endif

std::string MissingPrograms(std::initializer_list<const char*> programs) {
  std::string missing;
  for (const char* program : programs) {
    if (RunCommand("command -v " + Quoted(program) + " >/dev/null").status != 0)
      missing += (missing.empty() ? "" : ", ") + std::string(program);
  }
  return missing;
}

}  // namespace fm::test
