// The command line of frostmark-cli, parsed: which command, its operands and its
// options. GNU conventions: "--opt VALUE" and "--opt=VALUE", the short forms,
// "--" ends the options, options and operands in any order after the command.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "cli/CommandSigning.h"
#include "cmdline/OptionTable.h"

namespace fm::cli {

// The commands in the order of the options table's command rows (version is
// no command word: -V, --version).
enum class Command { kValidate, kReport, kDump, kSigning, kHelp, kVersion };

// What each option row of the table fills (cli/Options.cpp).
struct CommandLine {
  Command command = Command::kHelp;
  // help: the command whose help was asked for; none: the whole program's.
  std::optional<Command> help_topic;

  std::vector<std::string> files;  // validate: the operands, in order ("-": standard input)
  bool json = false;               // validate, dump: one JSON document on stdout
  bool quiet = false;              // validate: nothing on stdout
  bool csv = false;                // validate: one CSV row per file on stdout
  bool require_signature = false;  // validate: unsigned or untrusted is invalid
  std::vector<std::string> trust;  // validate: certificates to trust (--trust, in order)
  bool system_trust = false;       // validate: also the system's CAs (--system-trust)

  std::string simulate;               // report, dump: a scenario, empty: the real bus
  std::optional<std::string> device;  // report, dump: the HID serial-number string
  std::optional<std::string> output;  // report: the target; "-": standard output
  bool force = false;                 // report: an existing regular file may be replaced
  bool open = false;                  // report: hand the saved file to the viewer
  bool no_sign = false;               // report: do not sign, whatever identity is set up

  SigningOptions signing;  // signing: the action and its options

  // "en" or "ru"; none: from the environment.
  std::optional<std::string> language;
};

// The name of a command as typed ("validate").
const char* CommandName(Command command);

// The options table of frostmark-cli (cli/Options.cpp): its commands and every
// option, for the parser, the help and its synopsis, the manual page and the
// bash completion.
const cmdline::ProgramTable& CliTable();
// The bit of a command in the table's command sets (kBeforeCommand for
// version).
cmdline::CommandSet CliCommandSet(Command command);

// Parses args (argv without the program name). On a usage error returns false
// with error set to one line naming what is wrong (no program-name prefix).
// Uses getopt_long, so it must not run in two threads at once.
bool ParseCommandLine(const std::vector<std::string>& args, CommandLine& line, std::string& error);

}  // namespace fm::cli
