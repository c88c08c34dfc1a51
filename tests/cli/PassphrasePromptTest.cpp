// The passphrase asked at the terminal, as a person meets it: frostmark-cli
// signing import on a pseudo-terminal of its own. What is typed never shows,
// and the terminal echoes again afterwards, also when the person gives up
// with Ctrl-C or Ctrl-D.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "support/RunCommand.h"
#include "support/ScratchDir.h"

namespace {

namespace fs = std::filesystem;
using fm::test::Quoted;
using fm::test::RunCommand;
using std::chrono::steady_clock;

struct TerminalRun {
  std::string shown;  // everything the terminal showed
  int status = -1;    // the wait status
  bool echo_after = false;
};

// Runs frostmark-cli signing import FILE with a new pseudo-terminal as its
// controlling terminal and standard streams; once the prompt is shown, types
// `typed`. Gives up on a program that outlives half a minute.
TerminalRun ImportOnATerminal(const fs::path& data, const fs::path& file,
                              const std::string& typed) {
  TerminalRun run;
  const int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) return run;
  const std::string slave_name = ::ptsname(master);
  // Held open here too, so that its settings can be read after the program ended.
  const int slave = ::open(slave_name.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
  const pid_t child = ::fork();
  if (child == 0) {
    ::setsid();
    const int terminal = ::open(slave_name.c_str(), O_RDWR);  // the controlling terminal
    if (terminal < 0) ::_exit(127);
    ::dup2(terminal, 0);
    ::dup2(terminal, 1);
    ::dup2(terminal, 2);
    ::setenv("XDG_DATA_HOME", data.c_str(), 1);
    ::execl(FROSTMARK_CLI, FROSTMARK_CLI, "signing", "import", file.c_str(), nullptr);
    ::_exit(127);
  }
  bool typed_yet = false;
  const auto deadline = steady_clock::now() + std::chrono::seconds(30);
  for (;;) {
    pollfd wait_for{master, POLLIN, 0};
    if (::poll(&wait_for, 1, 50) > 0) {
      char buffer[512];
      const ssize_t n = ::read(master, buffer, sizeof buffer);
      if (n > 0) run.shown.append(buffer, static_cast<std::size_t>(n));
    }
    if (!typed_yet && run.shown.find("Passphrase") != std::string::npos &&
        run.shown.rfind(": ") + 2 == run.shown.size()) {
      typed_yet = ::write(master, typed.data(), typed.size()) >= 0;
    }
    if (::waitpid(child, &run.status, WNOHANG) == child) break;
    if (steady_clock::now() > deadline) {
      ::kill(child, SIGKILL);
      ::waitpid(child, &run.status, 0);
      break;
    }
  }
  termios after{};
  run.echo_after = ::tcgetattr(slave, &after) == 0 && (after.c_lflag & ECHO) != 0;
  ::close(slave);
  ::close(master);
  return run;
}

TEST(PassphrasePrompt, TypedUnseenAndTheTerminalEchoesAfterwards) {
  const fm::test::ScratchDir scratch;
  const fs::path p12 = scratch / "cold room.p12";
  const std::string passphrase = "Correct-Horse-7";
  const std::string make =
      "cd " + Quoted(scratch.path().string()) +
      " && openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:P-256 -nodes -days 30"
      " -subj '/CN=Cold room 3' -addext basicConstraints=critical,CA:FALSE"
      " -addext keyUsage=critical,digitalSignature,nonRepudiation"
      " -keyout key.pem -out cert.pem 2>/dev/null"
      " && openssl pkcs12 -export -inkey key.pem -in cert.pem -passout pass:" +
      passphrase + " -out " + Quoted(p12.string());
  ASSERT_EQ(RunCommand(make).status, 0);

  const struct {
    const char* what;
    std::string typed;
    bool imported;
  } cases[] = {
      {"the passphrase and Enter", passphrase + "\n", true},
      {"a wrong one", "Wrong-Horse-7\n", false},
      {"Ctrl-C", std::string(passphrase.substr(0, 4)) + "\x03", false},
      {"Ctrl-D", "\x04", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path data = scratch / c.what;
    const TerminalRun run = ImportOnATerminal(data, p12, c.typed);
    EXPECT_NE(run.shown.find("Passphrase for "), std::string::npos) << run.shown;
    EXPECT_EQ(run.shown.find(c.typed.substr(0, 4)), std::string::npos) << "echoed: " << run.shown;
    EXPECT_TRUE(run.echo_after) << "the terminal was left without echo";
    EXPECT_EQ(WIFEXITED(run.status) && WEXITSTATUS(run.status) == 0, c.imported)
        << "status " << run.status << "\n"
        << run.shown;
    EXPECT_EQ(fs::exists(data / "frostmark" / "signing" / "identity.pem"), c.imported);
  }
}

}  // namespace
