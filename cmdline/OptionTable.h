// One table of a program's command line: each option once, with the field it
// fills and everything the parser, --help and its synopsis, the manual page
// and the shell completion need to know of it. A program keeps its table in
// one file (cli/Options.cpp, cmdline/GuiUsage.cpp).
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace fm::cmdline {

// Which commands take an option: bit n for the program's command n (its place
// in the command table); kBeforeCommand: before any command (or, for a program
// without commands, on its command line).
using CommandSet = std::uint32_t;
inline constexpr CommandSet kBeforeCommand = 1u << 31;
constexpr CommandSet CommandBit(int command) { return CommandSet{1} << command; }

// What a row does with what it was given: fills a field of the program's
// parsed command line (a struct of its own, passed to Parse). One table type
// serves every program, so the line travels as void*; Fill and Set below make
// a Field from the field's member pointers and check its type.
struct Field {
  // Stores value (null for an option that takes none) into line; returns a
  // usage error ("--days is a number from 1 to 36500"), or empty.
  std::string (*store)(void* line, const char* value) = nullptr;
  bool repeats = false;  // a list: the option may be given again ("[--trust CERT]...")
  // The field's value in a new line, for the help's "{default}"; null: none.
  std::string (*default_text)() = nullptr;
};

// The field at the end of a path of member pointers (&CommandLine::signing,
// &SigningOptions::days) in line.
template <class Line, class Member, class... More>
auto& FieldAt(Line& line, Member member, More... more) {
  if constexpr (sizeof...(More) == 0) {
    return line.*member;
  } else {
    return FieldAt(line.*member, more...);
  }
}
template <class Member>
struct MemberOf;
template <class Line, class Type>
struct MemberOf<Type Line::*> {
  using Owner = Line;
};

// How each kind of field takes a value: a bool is set, a string (also an
// optional one) assigned, a list appended to.
inline std::string Assign(bool& field, const char*) { return field = true, std::string(); }
inline std::string Assign(std::string& field, const char* value) {
  return field = value, std::string();
}
inline std::string Assign(std::optional<std::string>& field, const char* value) {
  return field = value, std::string();
}
inline std::string Assign(std::vector<std::string>& field, const char* value) {
  return field.emplace_back(value), std::string();
}
// A whole number from least to most, digits only.
std::string AssignNumber(int& field, const char* value, int least, int most);

// The row fills the field at path (a member pointer, or several into a member).
template <auto first, auto... path>
constexpr Field Fill() {
  using Line = typename MemberOf<decltype(first)>::Owner;
  using Type = std::remove_cvref_t<decltype(FieldAt(std::declval<Line&>(), first, path...))>;
  return {[](void* line, const char* value) {
            return Assign(FieldAt(*static_cast<Line*>(line), first, path...), value);
          },
          std::is_same_v<Type, std::vector<std::string>>};
}
// The row sets the field at path to value ("--version": the command is version).
template <auto value, auto first, auto... path>
constexpr Field Set() {
  using Line = typename MemberOf<decltype(first)>::Owner;
  return {[](void* line, const char*) {
    FieldAt(*static_cast<Line*>(line), first, path...) = value;
    return std::string();
  }};
}
// The row fills an int field at path with a number from least to most.
template <int least, int most, auto first, auto... path>
constexpr Field FillNumber() {
  using Line = typename MemberOf<decltype(first)>::Owner;
  return {[](void* line, const char* value) {
            return AssignNumber(FieldAt(*static_cast<Line*>(line), first, path...), value, least,
                                most);
          },
          false,
          [] {
            Line line{};
            return std::to_string(FieldAt(line, first, path...));
          }};
}

// The row calls handle(line, value), a function of the program's own, for
// what is more than filling one field ("--help" after a command asks for that
// command's help).
template <class Function>
struct LineOf;
template <class Line>
struct LineOf<std::string (*)(Line&, const char*)> {
  using Type = Line;
};
template <auto handle>
constexpr Field Call() {
  using Line = typename LineOf<decltype(handle)>::Type;
  return {[](void* line, const char* value) { return handle(*static_cast<Line*>(line), value); }};
}

// What the shell completes as an option's value.
struct ValueCompletion {
  bool files = false;           // file names
  std::string_view words = {};  // and these words, blank-separated
};

// A rule that refuses an option beside something else on the command line:
// beside the option named with when that one has the value value (any value
// when empty), or, with empty, beside an operand. said follows "--NAME " in
// the usage error ("cannot open standard output (-o -)").
struct Conflict {
  std::string_view with = {};
  std::string_view value = {};
  std::string_view said = {};
};

struct Option {
  std::string_view name = {};        // the long name, without "--"
  char letter = 0;                   // the short form's letter; 0: none
  std::string_view value_name = {};  // "FILE": the option takes a value; empty: it takes none
  CommandSet commands = 0;           // the commands that take it
  // The help text: lines of at most 56 columns separated by '\n', printed
  // from column 21 beside the option; "{default}" stands for the field's
  // value when the option is not given.
  std::string_view help = {};
  ValueCompletion completion = {};
  // The words the value may be, blank-separated ("en ru"); the shell offers
  // them, and any other value is refused ("--language is en or ru"). Empty:
  // any value.
  std::string_view values = {};
  Field field = {};
  // Options of one command with the same group > 0 exclude each other
  // ("[--json | --quiet]").
  int group = 0;
  // Of a command whose first operand is an action: the action that takes it
  // ("create"), or the actions, blank between them ("create import set");
  // empty: every action.
  std::string_view action = {};
  bool required = false;  // the command (its action) needs it
  // The usage error's words when the value is empty ("a SCENARIO": "--simulate
  // needs a SCENARIO"); empty: an empty value is taken.
  std::string_view needs = {};
  bool ends_scan = false;  // reading ends at it (--help, --version): nothing else counts
  Conflict conflict = {};  // none when its said is empty

  bool takes_value() const { return !value_name.empty(); }
};

// The operands of a command (or a program without commands), as the synopsis
// writes them: "FILE..." (one or more), "FILE.p12" (exactly one), "[REPORT]"
// (one at most), "[REPORT...]" (any number), empty (none), and the field each one fills.
struct Operands {
  std::string_view synopsis = {};
  Field field = {};
};

// A command whose first operand says what it does ("signing create"): each
// action, with its own operands; field stores the action (Set).
struct Action {
  std::string_view name = {};
  Field field = {};
  Operands operands = {};
};

struct Command {
  std::string_view name = {};
  Operands operands = {};
  std::span<const Action> actions = {};
  bool command_operand = false;  // its operand is another command's name ("help dump")
};

struct ProgramTable {
  std::string_view program;           // "frostmark-cli"
  std::span<const Command> commands;  // empty: a program without commands
  std::span<const Option> options;
  Operands operands = {};  // of a program without commands
};

// "create, import or show": the names of rows (commands, actions) for a usage
// error.
template <class Rows>
std::string NamesOr(const Rows& rows) {
  std::string names;
  for (std::size_t i = 0; i < std::size(rows); ++i) {
    names += (i == 0 ? "" : i + 1 == std::size(rows) ? " or " : ", ") + std::string(rows[i].name);
  }
  return names;
}

// The options of table that set takes, in table order.
std::vector<const Option*> OptionsOf(const ProgramTable& table, CommandSet set);

// The option as --help shows it: "-o, --output FILE".
std::string OptionTerm(const Option& option);

// The option's help text with its default filled in.
std::string OptionHelpText(const Option& option);

// The option as --help shows it, "-o, --output FILE", and its help beside it,
// each help line after the first indented to column 21: the "  TERM  help"
// lines of a help text's options.
std::string OptionHelp(const Option& option);

// The synopsis lines of a command (command: its index; kBeforeCommand: a
// program without commands), each starting "  PROGRAM COMMAND ": its options in
// table order (those before a command aside), each exclusive group once, the
// options for an action after it, then the operands; wrapped before 88 columns.
std::string Synopsis(const ProgramTable& table, CommandSet command);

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

// Reads args from first on as the command (a single bit; kBeforeCommand: a
// program without commands) takes them, into line (the program's own struct,
// the one its table's fields belong to, its defaults in place): each option
// through its field, the operands by their rule, then the table's rules (exclusive groups,
// options for one action, required options, conflicts, the values an option may take). Returns the
// usage error without the program's name ("signing create: --subject is required"), or empty.
std::string ParseInto(const ProgramTable& table, CommandSet command,
                      const std::vector<std::string>& args, std::size_t first, void* line);
template <class Line>
std::string Parse(const ProgramTable& table, CommandSet command,
                  const std::vector<std::string>& args, std::size_t first, Line& line) {
  return ParseInto(table, command, args, first, &line);
}

// The bash completion script of table's program (a function and its
// `complete` line): the commands, each command's options, and the completion
// of each option's value and of file operands.
std::string BashCompletion(const ProgramTable& table);

}  // namespace fm::cmdline
