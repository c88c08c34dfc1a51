// Parsing of frostmark-cli's command line: each GNU convention, and the usage
// errors of every command.
#include <gtest/gtest.h>

#include <cstdlib>

#include "cli/Options.h"

namespace fm::cli {
namespace {

using Args = std::vector<std::string>;

CommandLine Parsed(const Args& args) {
  CommandLine line;
  std::string error;
  EXPECT_TRUE(ParseCommandLine(args, line, error)) << error;
  return line;
}

TEST(Options, ValueFormsShortFormsAndAnyOrder) {
  for (const Args& args : {
           Args{"report", "--output", "a.pdf", "--device", "FM1"},
           Args{"report", "--output=a.pdf", "--device=FM1"},
           Args{"report", "-o", "a.pdf", "--device", "FM1"},
           Args{"report", "-oa.pdf", "--dev", "FM1"},  // abbreviated long option
           Args{"report", "--device", "FM1", "-o", "a.pdf"},
       }) {
    const CommandLine line = Parsed(args);
    EXPECT_EQ(line.command, Command::kReport);
    EXPECT_EQ(line.output, "a.pdf") << args[1];
    EXPECT_EQ(line.device, "FM1") << args[1];
    EXPECT_FALSE(line.force);
  }
  // A value is taken as it is, also one that looks like an option.
  EXPECT_EQ(Parsed({"report", "-o", "--force"}).output, "--force");
  EXPECT_EQ(Parsed({"report", "-o", "-"}).output, "-");
  EXPECT_EQ(Parsed({"report", "--device="}).device, "");

  const CommandLine report =
      Parsed({"report", "--force", "--open", "--simulate", "builtin", "--language", "ru"});
  EXPECT_TRUE(report.force);
  EXPECT_TRUE(report.open);
  EXPECT_EQ(report.simulate, "builtin");
  EXPECT_EQ(report.language, "ru");
  EXPECT_EQ(report.output, std::nullopt);

  const CommandLine dump = Parsed({"dump", "--json", "--simulate=s.json", "--device", "X"});
  EXPECT_EQ(dump.command, Command::kDump);
  EXPECT_TRUE(dump.json);
  EXPECT_EQ(dump.simulate, "s.json");
}

TEST(Options, ValidateOperandsKeepTheirOrderAroundOptions) {
  const CommandLine line = Parsed({"validate", "b.pdf", "-q", "-", "a.pdf", "--", "-q", "--json"});
  EXPECT_EQ(line.command, Command::kValidate);
  EXPECT_TRUE(line.quiet);
  EXPECT_FALSE(line.json);
  EXPECT_EQ(line.files, (Args{"b.pdf", "-", "a.pdf", "-q", "--json"}));

  // Operands in order also where the environment asks for POSIX ordering.
  ::setenv("POSIXLY_CORRECT", "1", 1);
  const CommandLine posix = Parsed({"validate", "a.pdf", "--json", "b.pdf"});
  ::unsetenv("POSIXLY_CORRECT");
  EXPECT_TRUE(posix.json);
  EXPECT_EQ(posix.files, (Args{"a.pdf", "b.pdf"}));
}

TEST(Options, HelpAndVersion) {
  const struct {
    Args args;
    Command command;
    std::optional<Command> topic;
  } cases[] = {
      {{"-h"}, Command::kHelp, std::nullopt},
      {{"--help"}, Command::kHelp, std::nullopt},
      {{"help"}, Command::kHelp, std::nullopt},
      {{"help", "dump"}, Command::kHelp, Command::kDump},
      {{"validate", "--help"}, Command::kHelp, Command::kValidate},
      {{"report", "-h", "--bogus"}, Command::kHelp, Command::kReport},
      {{"dump", "--json", "-h"}, Command::kHelp, Command::kDump},
      {{"-V"}, Command::kVersion, std::nullopt},
      {{"--version"}, Command::kVersion, std::nullopt},
      {{"validate", "--version"}, Command::kVersion, std::nullopt},
  };
  for (const auto& c : cases) {
    const CommandLine line = Parsed(c.args);
    EXPECT_EQ(line.command, c.command) << c.args.back();
    EXPECT_EQ(line.help_topic, c.topic) << c.args.back();
  }
}

TEST(Options, UsageErrors) {
  const std::pair<Args, const char*> cases[] = {
      {{}, "a command is required"},
      {{"--bogus"}, "unknown option '--bogus'"},
      {{"frobnicate"}, "unknown command 'frobnicate'"},
      {{"help", "frobnicate"}, "help: unknown command 'frobnicate'"},
      {{"help", "dump", "report"}, "help: one COMMAND at most"},
      {{"validate"}, "validate: a FILE is required"},
      {{"validate", "--", "--"}, nullptr},  // "--" after "--" is a file name
      {{"validate", "--json", "-q", "a"}, "validate: --json and --quiet exclude each other"},
      {{"validate", "--device", "X", "a"}, "validate: unknown option '--device'"},
      {{"validate", "-x", "a"}, "validate: unknown option '-x'"},
      {{"validate", "a", "--json=yes"}, "validate: option '--json' takes no value"},
      {{"report", "--json"}, "report: unknown option '--json'"},
      {{"report", "--o", "a"}, "report: ambiguous option '--o'"},
      {{"report", "--simulate"}, "report: option '--simulate' needs a value"},
      {{"report", "-o"}, "report: option '-o' needs a value"},
      {{"report", "--output="}, "report: --output needs a file name"},
      {{"report", "-o", ""}, "report: --output needs a file name"},
      {{"report", "-o", "-", "--open"}, "report: --open cannot open standard output"},
      {{"report", "--simulate="}, "report: --simulate needs a SCENARIO"},
      {{"report", "extra"}, "report: unexpected operand 'extra'"},
      {{"dump", "--", "extra"}, "dump: unexpected operand 'extra'"},
      {{"dump", "-o", "a"}, "dump: unknown option '-o'"},
      {{"dump", "--force"}, "dump: unknown option '--force'"},
      {{"dump", "--language", "de"}, "dump: --language is en or ru"},
  };
  for (const auto& [args, message] : cases) {
    CommandLine line;
    std::string error;
    const bool parsed = ParseCommandLine(args, line, error);
    if (message == nullptr) {
      EXPECT_TRUE(parsed) << error;
      continue;
    }
    EXPECT_FALSE(parsed) << message;
    EXPECT_EQ(error.rfind(message, 0), 0u) << error;
  }
}

}  // namespace
}  // namespace fm::cli
