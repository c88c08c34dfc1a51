// The command line of frostmark-cli, parsed: which command, its operands and its
// options. GNU conventions: "--opt VALUE" and "--opt=VALUE", the short forms,
// "--" ends the options, options and operands in any order after the command.
#pragma once

#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <vector>

#include "cli/CommandSigning.h"
#include "cmdline/OptionTable.h"

namespace fm::cli {

struct CommandLine;

// A command of frostmark-cli: its row for the parser, the help, the manual
// page and the completion (name, operands, actions), its piece of the help
// text, and the unit that runs it. Adding a command is adding one of these to
// the table in cli/Options.cpp; nothing else lists the commands.
struct CliCommand {
  cmdline::Command row;
  // Its piece of the help: "\nCommands:\n  NAME ..." (the title serves its
  // own help; the whole help takes the lines after it).
  std::string (*describe)() = nullptr;
  // Its help lists the data folders (the commands that sign or check).
  bool names_folders = true;
  // Runs it: the exit status. Messages go to err, output to standard output.
  int (*run)(const CommandLine& line, std::ostream& err) = nullptr;
};

// What each option row of the table fills (cli/Options.cpp).
struct CommandLine {
  // The command to run; the help command after --help or -h (also before any
  // command). Null only when version is asked for.
  const CliCommand* command = nullptr;
  // help: the command whose help was asked for; null: the whole program's.
  const CliCommand* help_topic = nullptr;
  bool version = false;  // -V, --version

  std::vector<std::string>
      files;           // validate, timestamp: the operands, in order ("-": standard input)
  bool json = false;   // validate, dump: one JSON document on stdout
  bool quiet = false;  // validate: nothing on stdout
  bool csv = false;    // validate: one CSV row per file on stdout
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

  std::optional<std::string> timestamp_url;  // timestamp: the TSA; none: the identity's

  // "en" or "ru"; none: from the environment.
  std::optional<std::string> language;
};

// The commands, in the order of the table (and of --help).
std::span<const CliCommand> CliCommands();
// The command of that name as typed ("validate"), or null.
const CliCommand* CommandNamed(std::string_view name);

// The options table of frostmark-cli (cli/Options.cpp): its commands and every
// option, for the parser, the help and its synopsis, the manual page and the
// bash completion.
const cmdline::ProgramTable& CliTable();
// The bit of a command in the table's command sets.
cmdline::CommandSet CliCommandSet(const CliCommand& command);

// Parses args (argv without the program name). On a usage error returns false
// with error set to one line naming what is wrong (no program-name prefix).
// Uses getopt_long, so it must not run in two threads at once.
bool ParseCommandLine(const std::vector<std::string>& args, CommandLine& line, std::string& error);

}  // namespace fm::cli
