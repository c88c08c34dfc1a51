// One table of a program's command line: each option once, with everything the
// parser, --help, the manual page and the shell completion need to know of it.
// A program keeps its table in one file (cli/Options.cpp, cmdline/GuiCommandLine.cpp).
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace fm::cmdline {

// Which commands take an option: bit n for the program's command n (its place
// in the command table); kBeforeCommand: before any command (or, for a program
// without commands, on its command line).
using CommandSet = std::uint32_t;
inline constexpr CommandSet kBeforeCommand = 1u << 31;
constexpr CommandSet CommandBit(int command) { return CommandSet{1} << command; }

// What the shell completes as an option's value.
struct ValueCompletion {
  bool files = false;      // file names
  std::string_view words;  // and these words, blank-separated
};

struct Option {
  std::string_view name;        // the long name, without "--"
  char letter = 0;              // the short form's letter; 0: none
  std::string_view value_name;  // "FILE": the option takes a value; empty: it takes none
  CommandSet commands = 0;      // the commands that take it
  // The help text: lines of at most 56 columns separated by '\n', printed
  // from column 21 beside the option.
  std::string_view help;
  ValueCompletion completion = {};
  int id = 0;  // the program's own name for the option, handed to the parser's caller

  bool takes_value() const { return !value_name.empty(); }
};

struct Command {
  std::string_view name;
  bool file_operands = false;    // the shell completes file names as its operands
  bool command_operand = false;  // its one operand is another command's name ("help dump")
  // The words its first operand is one of ("signing create"), blank-separated;
  // empty: any.
  std::string_view first_operand_words = {};
};

struct ProgramTable {
  std::string_view program;           // "frostmark-cli"
  std::span<const Command> commands;  // empty: a program without commands
  std::span<const Option> options;
};

// The options of table that set takes, in table order.
std::vector<const Option*> OptionsOf(const ProgramTable& table, CommandSet set);

// The option as --help shows it: "-o, --output FILE".
std::string OptionTerm(const Option& option);

// The option as --help shows it, "-o, --output FILE", and its help beside it,
// each help line after the first indented to column 21: the "  TERM  help"
// lines of a help text's options.
std::string OptionHelp(const Option& option);

// A program's help text: the synopsis and description, the options (in groups,
// each under its own line of title, the first without one) under "Options:",
// then what follows them (the exit statuses). --help prints it rendered; the
// manual page is made of the same pieces.
struct OptionGroup {
  std::string title;  // "For report"; empty: none
  std::vector<const Option*> options;
};
struct HelpText {
  std::string head;  // "Usage:\n..." up to the options, ending in a newline
  std::vector<OptionGroup> options;
  std::string tail;  // "\nExit status:\n..."
};
std::string RenderHelp(const HelpText& help);

// Parses args with glibc's getopt_long over the options of table that command
// takes (a single bit, or kBeforeCommand): the GNU conventions are its own
// (abbreviated long options, "-ovalue", "--opt=value", "--"). The arguments'
// bytes are kept as given. Calls on_option(option, value) for each option and
// on_operand(value) for each operand, in order (also where POSIXLY_CORRECT asks
// for another ordering); with stop_at_operand the scan ends at the first operand
// instead, and next is its index. Either callback returns false to end the scan.
// Returns an empty string, or the message of a refused option ("unknown option
// '--x'", "option '--output' needs a value", ...). getopt_long has global state:
// not for two threads at once.
struct ScanResult {
  std::string error;
  std::size_t next = 0;  // the index in args where the scan ended (args.size(): at the end)
};
ScanResult ScanOptions(const ProgramTable& table, CommandSet command,
                       const std::vector<std::string>& args, std::size_t first,
                       bool stop_at_operand,
                       const std::function<bool(const Option&, const char*)>& on_option,
                       const std::function<bool(const std::string&)>& on_operand);

// The bash completion script of table's program (a function and its
// `complete` line): the commands, each command's options, and the completion
// of each option's value and of file operands.
std::string BashCompletion(const ProgramTable& table);

}  // namespace fm::cmdline
