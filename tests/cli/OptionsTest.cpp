// Parsing of frostmark-cli's command line: each GNU convention, and the usage
// errors of every command.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>

#include "cli/Options.h"

namespace fm::cli {
namespace {

using Args = std::vector<std::string>;

// For lines that must parse. A failure is recorded and the line is returned as far as it was
// filled, because gtest's ASSERT macros can't be used in a function that returns a value.
CommandLine Parsed(const Args& args) {
  CommandLine line;
  std::string error;
  EXPECT_TRUE(ParseCommandLine(args, line, error)) << error;
  return line;
}

// The name of the command a line runs, or "none".
std::string NameOf(const CliCommand* command) {
  // Names are compared rather than pointers, so a failed test prints which command was taken, and
  // a null command is a value to expect like the others.
  return command != nullptr ? std::string(command->row.name) : "none";
}

// The parser must give the same result however an option is written. "--dev" is enough for
// --device since no other option of report starts that way, while "--o" could be --output or
// --open and is refused in UsageErrors.
TEST(Options, ValueFormsShortFormsAndAnyOrder) {
  for (const Args& args : {
           Args{"report", "--output", "a.pdf", "--device", "FM1"},
           Args{"report", "--output=a.pdf", "--device=FM1"},
           Args{"report", "-o", "a.pdf", "--device", "FM1"},
           Args{"report", "-oa.pdf", "--dev", "FM1"},  // abbreviated long option
           Args{"report", "--device", "FM1", "-o", "a.pdf"},
       }) {
    const CommandLine line = Parsed(args);
    EXPECT_EQ(NameOf(line.command), "report");
    // The second argument differs in all five spellings, so printing it is enough to tell which
    // one failed.
    EXPECT_EQ(line.output, "a.pdf") << args[1];
    EXPECT_EQ(line.device, "FM1") << args[1];
    EXPECT_FALSE(line.force);
  }
  // A value is taken as it is, also one that looks like an option.
  EXPECT_EQ(Parsed({"report", "-o", "--force"}).output, "--force");
  // A lone "-" is kept as it stands. The parser treats it as standard output when it rejects it
  // together with --open.
  EXPECT_EQ(Parsed({"report", "-o", "-"}).output, "-");
  // An empty device is accepted, unlike an empty --output or --simulate, which are usage errors.
  EXPECT_EQ(Parsed({"report", "--device="}).device, "");

  const CommandLine report =
      Parsed({"report", "--force", "--open", "--simulate", "builtin", "--language", "ru"});
  EXPECT_TRUE(report.force);
  EXPECT_TRUE(report.open);
  EXPECT_EQ(report.simulate, "builtin");
  EXPECT_EQ(report.language, "ru");
  // The output is optional, so a report without --output stays distinct from one that was given a
  // name.
  EXPECT_EQ(report.output, std::nullopt);

  const CommandLine dump = Parsed({"dump", "--json", "--simulate=s.json", "--device", "X"});
  EXPECT_EQ(NameOf(dump.command), "dump");
  EXPECT_TRUE(dump.json);
  EXPECT_EQ(dump.simulate, "s.json");
}

TEST(Options, ValidateOperandsKeepTheirOrderAroundOptions) {
  // Traced: b.pdf is a file, -q an option, "-" and a.pdf are files, and "--" ends the options. The
  // second -q and --json come after it and are therefore file names, although both are valid
  // options of this command.
  const CommandLine line = Parsed({"validate", "b.pdf", "-q", "-", "a.pdf", "--", "-q", "--json"});
  EXPECT_EQ(NameOf(line.command), "validate");
  EXPECT_TRUE(line.quiet);
  // Had the parser gone on reading options after "--", this would be true.
  EXPECT_FALSE(line.json);
  EXPECT_EQ(line.files, (Args{"b.pdf", "-", "a.pdf", "-q", "--json"}));

#if !defined(_WIN32)
  // Operands in order also where the environment asks for POSIX ordering.
  ::setenv("POSIXLY_CORRECT", "1", 1);
  // With this variable set, getopt by convention stops at the first operand, which would turn
  // --json and b.pdf into files. Parsed returns even when parsing fails, so the variable is
  // cleared again before other tests in the process run.
  const CommandLine posix = Parsed({"validate", "a.pdf", "--json", "b.pdf"});
  ::unsetenv("POSIXLY_CORRECT");
  EXPECT_TRUE(posix.json);
  EXPECT_EQ(posix.files, (Args{"a.pdf", "b.pdf"}));
#endif
}

// Each command row brings its piece of the help and its handler: a command
// added without either would be listed and parsed, and then do nothing.
TEST(Options, EveryCommandHasItsHelpAndItsHandler) {
  for (const CliCommand& command : CliCommands()) {
    EXPECT_NE(command.describe, nullptr) << command.row.name;
    EXPECT_NE(command.run, nullptr) << command.row.name;
  }
}

// Asking for help or the version ends the checks. "validate --help" passes without its FILE, and
// "report -h --bogus" passes because nothing after -h is looked at. The help command is what runs,
// with the command named before it, or after the word help, as its topic.
TEST(Options, HelpAndVersion) {
  const struct {
    Args args;
    std::string command;  // "version": --version asked for
    std::string topic;
  } cases[] = {
      {{"-h"}, "help", "none"},
      {{"--help"}, "help", "none"},
      {{"help"}, "help", "none"},
      {{"help", "dump"}, "help", "dump"},
      {{"validate", "--help"}, "help", "validate"},
      {{"report", "-h", "--bogus"}, "help", "report"},
      {{"dump", "--json", "-h"}, "help", "dump"},
      {{"-V"}, "version", "none"},
      {{"--version"}, "version", "none"},
      {{"validate", "--version"}, "version", "none"},
  };
  for (const auto& c : cases) {
    const CommandLine line = Parsed(c.args);
    // The version is a flag and not a command, so it is looked at first. This also means that the
    // command of such a line is not checked.
    EXPECT_EQ(line.version ? "version" : NameOf(line.command), c.command) << c.args.back();
    EXPECT_EQ(NameOf(line.help_topic), c.topic) << c.args.back();
  }
}

TEST(Options, UsageErrors) {
  // Each line comes with the start of its message, or nullptr if it must parse. Those that parse
  // sit beside the errors they border on: "-o a.pdf --open" is fine where "-o - --open" is not.
  // The latter is tried in both orders, since the result must not depend on which option comes
  // first. In "report --no-sign --trust c" only --trust is reported, so report does take
  // --no-sign.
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
      {{"report", "--open", "--output=-"}, "report: --open cannot open standard output"},
      {{"report", "-o", "a.pdf", "--open"}, nullptr},
      {{"validate", "--language=EN", "a"}, "validate: --language is en or ru"},
      {{"validate", "--language=ru", "--help"}, nullptr},
      {{"report", "--simulate="}, "report: --simulate needs a SCENARIO"},
      {{"report", "extra"}, "report: unexpected operand 'extra'"},
      {{"dump", "--", "extra"}, "dump: unexpected operand 'extra'"},
      {{"dump", "-o", "a"}, "dump: unknown option '-o'"},
      {{"dump", "--force"}, "dump: unknown option '--force'"},
      {{"dump", "--language", "de"}, "dump: --language is en or ru"},
      {{"signing"}, "signing: an action is required"},
      {{"signing", "sign"}, "signing: an action is required"},
      {{"signing", "create"}, "signing create: --subject is required"},
      {{"signing", "create", "--subject", "CN=x", "--days", "0"}, "signing create: --days is"},
      {{"signing", "create", "--subject", "CN=x", "--days", "2x"}, "signing create: --days is"},
      {{"signing", "show", "--subject", "CN=x"}, "signing: --subject is for create"},
      {{"signing", "show", "--days", "3"}, "signing: --days is for create"},
      {{"signing", "create", "--subject", "CN=x", "--passphrase-file", "f"},
       "signing: --passphrase-file is for import"},
      {{"signing", "import"}, "signing import: one FILE.p12 is required"},
      {{"signing", "show", "extra"}, "signing: unexpected operand 'extra'"},
      {{"signing", "create", "--subject", "CN=x", "--days", "30"}, nullptr},
      {{"signing", "import", "a.p12", "--passphrase-file", "f"}, nullptr},
      {{"signing", "remove", "--timestamp-url", "http://a"},
       "signing: --timestamp-url is for create, import or set"},
      {{"signing", "import", "a.p12", "--timestamp-url", "http://a"}, nullptr},
      {{"signing", "set", "--timestamp-url", ""}, nullptr},
      {{"report", "--no-sign", "--trust", "c"}, "report: unknown option '--trust'"},
      {{"validate", "--no-sign", "a"}, "validate: unknown option '--no-sign'"},
      {{"validate", "--trust", "a.pem", "--trust=b.pem", "--require-signature", "a"}, nullptr},
  };
  for (const auto& [args, message] : cases) {
    // New for each case, so neither an option nor a message can carry over from the previous one.
    CommandLine line;
    std::string error;
    const bool parsed = ParseCommandLine(args, line, error);
    if (message == nullptr) {
      EXPECT_TRUE(parsed) << error;
      continue;
    }
    EXPECT_FALSE(parsed) << message;
    // rfind from position 0 can only match at the very start, so this is a prefix test. It lets
    // the table stop at "signing create: --days is" without repeating the range, and leaves room
    // for a hint after the message.
    EXPECT_EQ(error.rfind(message, 0), 0u) << error;
  }
}

// Each command's synopsis is made from its rows: every option it takes is
// there, the exclusive ones as one group, an action's options after it.
TEST(Options, TheSynopsisIsMadeFromTheTable) {
  const cmdline::ProgramTable& table = CliTable();
  // The names are looked up and dereferenced straight away, so each must be in the table. The help
  // command is left out.
  for (const char* name : {"validate", "report", "dump", "signing"}) {
    const CliCommand& command = *CommandNamed(name);
    const std::string synopsis = cmdline::Synopsis(table, CliCommandSet(command));
    EXPECT_EQ(synopsis.rfind(std::string("  frostmark-cli ") + name + " ", 0), 0u) << synopsis;
    for (const cmdline::Option* option : cmdline::OptionsOf(table, CliCommandSet(command))) {
      // The commands field is a set of bits. An option with the kBeforeCommand bit is also taken
      // ahead of the command, so its absence from a command's own synopsis is no error.
      if ((option->commands & cmdline::kBeforeCommand) != 0) continue;
      EXPECT_NE(synopsis.find("--" + std::string(option->name)), std::string::npos)
          << synopsis << option->name;
    }
  }
  // One pair of brackets with bars stands for options that exclude each other, matching the usage
  // error for --json with --quiet. The language is a separate choice and gets its own brackets.
  EXPECT_NE(cmdline::Synopsis(table, CliCommandSet(*CommandNamed("validate")))
                .find("[--json | --csv | --quiet] [--language en|ru]"),
            std::string::npos);
  // The dots say that the option may be repeated, as in the line with two --trust options that
  // UsageErrors accepts.
  EXPECT_NE(
      cmdline::Synopsis(table, CliCommandSet(*CommandNamed("validate"))).find("[--trust CERT]..."),
      std::string::npos);
  // Compared in full, so the wrapping and the indents count too. The required --subject has no
  // brackets, each action with options starts a new line at its bar, and the actions without any
  // share the last line.
  EXPECT_EQ(
      cmdline::Synopsis(table, CliCommandSet(*CommandNamed("signing"))),
      "  frostmark-cli signing create --subject DN [--days N] [--timestamp-url URL]\n"
      "                        [--meaning TEXT]\n"
      "                      | import FILE.p12 [--passphrase-file FILE] [--timestamp-url URL]\n"
      "                        [--meaning TEXT]\n"
      "                      | set [--timestamp-url URL] [--meaning TEXT]\n"
      "                      | show | export-certificate | remove\n");
}

// The bash completion is made from the options table: each command offers
// exactly the options the parser takes for it, and completes their values.
TEST(Options, TheCompletionIsMadeFromTheTable) {
  const cmdline::ProgramTable& table = CliTable();
  const std::string script = cmdline::BashCompletion(table);
  // The index is needed besides the row: a command's bit is made from its position in the table.
  for (std::size_t i = 0; i < table.commands.size(); ++i) {
    const cmdline::Command& command = table.commands[i];
    if (command.command_operand) continue;
    const std::size_t arm = script.find("        " + std::string(command.name) + ")\n");
    // This must end the test, as the position found is where the next search begins.
    ASSERT_NE(arm, std::string::npos) << command.name;
    // The 9 is the length of the text searched for, so the list begins just after the opening
    // quote and runs up to the closing one.
    const std::size_t begin = script.find("options='", arm) + 9;
    // A space is added at both ends so that the first and last words are delimited like the
    // others. A search for " --json " then can't match part of a longer word.
    const std::string offered = " " + script.substr(begin, script.find('\'', begin) - begin) + " ";
    std::size_t expected = 0;
    for (const cmdline::Option* option :
         cmdline::OptionsOf(table, cmdline::CommandBit(static_cast<int>(i)))) {
      // An option with a value is offered with its equals sign, so --output= but --json.
      const std::string word =
          "--" + std::string(option->name) + (option->takes_value() ? "=" : "");
      EXPECT_NE(offered.find(" " + word + " "), std::string::npos) << command.name << " " << word;
      // An option with a letter is offered in two forms, -o and --output=, and one without a
      // letter in one.
      expected += option->letter != 0 ? 2 : 1;
    }
    // With a space at each end, n words have n + 1 spaces: " -q --quiet " has three for two words.
    // The searches above find missing words, and this count finds surplus ones.
    EXPECT_EQ(static_cast<std::size_t>(std::count(offered.begin(), offered.end(), ' ')) - 1,
              expected)
        << command.name << ":" << offered;
  }

  // A new command and option need nothing but their rows.
  constexpr std::array commands = {cmdline::Command{"signing"}};
  // Bit 0 ties the option to the only row of the commands array. It has no letter, so a single
  // word is expected in the list.
  constexpr std::array options = {cmdline::Option{.name = "trust",
                                                  .value_name = "CERT",
                                                  .commands = cmdline::CommandBit(0),
                                                  .help = "Trust the certificate in CERT.",
                                                  .completion = {true, {}}}};
  const std::string more = cmdline::BashCompletion({"frostmark-x", commands, options});
  EXPECT_NE(more.find("        signing)\n            options='--trust='\n"), std::string::npos)
      << more;
  // The true in the completion field makes the script complete the value with file names, through
  // the _filedir helper of bash-completion.
  EXPECT_NE(more.find("                    --trust)\n                        _filedir\n"),
            std::string::npos)
      << more;
  // The hyphen of the program's name becomes an underscore in the function's name, while the
  // command being completed keeps it.
  EXPECT_NE(more.find("complete -F _frostmark_x frostmark-x\n"), std::string::npos);
}

}  // namespace
}  // namespace fm::cli
