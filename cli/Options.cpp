// frostmark-cli's options table and the command line made of it. Adding an
// option: a row in kOptions naming the field of CommandLine it fills (and the
// commands that take it); the parser, --help and its synopsis, the manual
// page and the bash completion follow from the row.
#include "cli/Options.h"

#include <array>
#include <string_view>

#include "cli/CommandDump.h"
#include "cli/CommandReport.h"
#include "cli/CommandTimestamp.h"
#include "cli/CommandValidate.h"
#include "cli/Usage.h"
#include "identity/SigningIdentity.h"
#include "resources/Languages.h"

namespace fm::cli {

namespace {

using cmdline::Action;
using cmdline::Fill;
using cmdline::kBeforeCommand;
using cmdline::Option;
using cmdline::Set;

// Holds the program's commands and options as compile-time tables and turns an argument list into
// a CommandLine by them. A command's index in kCommands is its identity: it gives the bit that the
// options' command sets are made of, and kTable joins the command rows with the options under the
// same order. ParseCommandLine first scans what stands before the command, then looks up the
// command word, answers help by itself and leaves the remaining arguments to cmdline::Parse with
// that command's bit. The command pointers left in the CommandLine point into kCommands, and code
// here compares them by address.
template <SigningAction action>
constexpr cmdline::Field SetAction() {
  // The member pointers form a path: first the signing part of the CommandLine, then the action
  // field inside it.
  return Set<action, &CommandLine::signing, &SigningOptions::action>();
}
// Each word stores its own SigningAction, and import is the one action with an operand, kept in
// signing.file. The .action texts of the signing options, such as "create import set", use these
// same words, so a renamed action must be renamed there as well.
constexpr std::array kSigningActions = {
    Action{"create", SetAction<SigningAction::kCreate>()},
    Action{"import",
           SetAction<SigningAction::kImport>(),
           {"FILE.p12", Fill<&CommandLine::signing, &SigningOptions::file>()}},
    Action{"show", SetAction<SigningAction::kShow>()},
    Action{"export-certificate", SetAction<SigningAction::kExportCertificate>()},
    Action{"set", SetAction<SigningAction::kSet>()},
    Action{"remove", SetAction<SigningAction::kRemove>()},
};

// The commands, each with its help and the unit that runs it, in the order
// --help lists them. The options name the commands that take them below.
constexpr std::array kCommands = {
    CliCommand{{"validate", {"FILE...", Fill<&CommandLine::files>()}},
               ValidateDescription,
               true,
               ValidateCommand},
    CliCommand{{"report"}, ReportDescription, true, ReportCommand},
    CliCommand{{"dump"}, DumpDescription, false, DumpCommand},
    CliCommand{{"signing", {}, kSigningActions}, SigningDescription, true, SigningCommand},
    CliCommand{{"timestamp", {"REPORT...", Fill<&CommandLine::files>()}},
               TimestampDescription,
               true,
               TimestampCommand},
    CliCommand{{"help", {"[COMMAND]"}, {}, true}, HelpDescription, true, HelpCommand},
};

// The bit of the command named name in the options' command sets.
constexpr cmdline::CommandSet SetOf(std::string_view name) {
  // The bit follows the position in the table: "validate" is at index 0 and gets CommandBit(0),
  // "timestamp" is at index 4 and gets CommandBit(4).
  for (std::size_t i = 0; i < kCommands.size(); ++i)
    if (kCommands[i].row.name == name) return cmdline::CommandBit(static_cast<int>(i));
  throw "no such command";  // at compile time: the set names a command the table lacks
}
// The sets are looked up by name, so commands can be reordered without touching the options. Being
// constexpr variables, they force SetOf to run during compilation, which turns a misspelt name
// into a build error instead of an exception at startup.
constexpr cmdline::CommandSet kValidateSet = SetOf("validate");
constexpr cmdline::CommandSet kReportSet = SetOf("report");
constexpr cmdline::CommandSet kDumpSet = SetOf("dump");
constexpr cmdline::CommandSet kSigningSet = SetOf("signing");
constexpr cmdline::CommandSet kTimestampSet = SetOf("timestamp");
// Before the command, and every command that runs (help takes a command name).
constexpr cmdline::CommandSet EveryCommand() {
  // Starting from kBeforeCommand is what lets an option with this set, such as --version, stand
  // before the command as well as after it.
  cmdline::CommandSet every = kBeforeCommand;
  // The help row has command_operand set and is skipped, so with the present table the loop adds
  // the bits of indexes 0 to 4.
  for (std::size_t i = 0; i < kCommands.size(); ++i)
    if (!kCommands[i].row.command_operand) every |= cmdline::CommandBit(static_cast<int>(i));
  return every;
}
constexpr cmdline::CommandSet kEveryCommand = EveryCommand();
// Help is found by its place, not by its name, so it must stay the last row of kCommands. With
// another command after it, AskHelp and ParseCommandLine would treat that one as help.
constexpr const CliCommand* kHelp = &kCommands.back();

// --help after a command asks for that command's help.
std::string AskHelp(CommandLine& line, const char*) {
  // The topic must be taken before the command is overwritten: for "report --help" the command is
  // still report here and becomes the topic. The test keeps help from becoming its own topic when
  // the command is help already.
  if (line.command != kHelp) line.help_topic = line.command;
  line.command = kHelp;
  return {};
}

// The shared completion of options whose value is a file name, with no fixed word beside the
// files; --simulate has its own because it also offers "builtin".
constexpr cmdline::ValueCompletion kFiles{true, {}};

// In the order --help lists them. An option may have a row per command where
// its help differs (--json, --language); a command takes a name once.
constexpr std::array kOptions = {
    Option{.name = "help",
           .letter = 'h',
           .commands = kEveryCommand,
           .help = "Print the help (after a command: the command's) and exit.",
           .field = cmdline::Call<AskHelp>(),
           .ends_scan = true},
    Option{.name = "version",
           .letter = 'V',
           .commands = kEveryCommand,
           .help = "Print the version and exit.",
           .field = Fill<&CommandLine::version>(),
           .ends_scan = true},
    Option{.name = "json",
           .commands = kValidateSet,
           .help = "Print one JSON document on standard output instead:\n"
                   "{\"schema\": 1, \"valid\": BOOL, \"files\": [{\"name\": NAME,\n"
                   "\"verdict\": \"valid\"|\"invalid\", \"reason\": null|REASON,\n"
                   "\"number\", \"created\", \"simulated\": BOOL, \"signature\":\n"
                   "null|SIGNATURE, \"report\": null|DATA}, ...]} with the\n"
                   "files in operand order, NAME exactly as given, REASON one\n"
                   "of the reasons above (in English), the report's number\n"
                   "and creation time (UTC) when valid, else null, and\n"
                   "whether it was made from a simulated indicator.\n"
                   "SIGNATURE (null: not signed) is\n"
                   "{\"state\": \"trusted\"|\"not trusted\"|\"broken\", \"subject\",\n"
                   "\"fingerprint_sha256\", \"time\", \"trusted\": BOOL, \"anchor\":\n"
                   "null|{\"subject\", \"source\"}, \"problem\", \"detail\" (OpenSSL's\n"
                   "words for a refused chain), \"timestamp\": null|{\"time\",\n"
                   "\"tsa_subject\", \"kind\": \"signature\"|\"document\"} (the\n"
                   "trusted time the signer was judged at), \"timestamp_problem\",\n"
                   "\"changed\": null|{\"what\", \"detail\"} (what an update after\n"
                   "the signature changed: \"page\", \"catalog\", \"form\",\n"
                   "\"information\", \"trailer\", \"annotation\", \"object\n"
                   "replaced\", \"object added\", \"object freed\", \"object\n"
                   "stream\", \"cross-reference stream\", \"DSS\", \"DSS\n"
                   "dropped\" or \"bytes\"; detail the entry or object)}.\n"
                   "A NAME that is\n"
                   "not UTF-8 has its bad bytes replaced by U+FFFD, and the\n"
                   "file also gets \"name_hex\": the name's bytes in hex.\n"
                   "DATA is the data file a valid report carries (dump\n"
                   "--json's record with \"report_number\", \"file_name_stem\",\n"
                   "\"language\", \"simulated\"); null for an invalid report\n"
                   "and one made before reports carried it.\n"
                   "Punctuation, spaces and controls outside ASCII are\n"
                   "written as \\u escapes.",
           .field = Fill<&CommandLine::json>(),
           .group = 1},
    Option{.name = "csv",
           .commands = kValidateSet,
           .help = "Print a table instead: UTF-8 with a byte order mark, a\n"
                   "header row, then one RFC 4180 row per file as it is\n"
                   "checked (the columns: the user guide, \"The table of\n"
                   "many reports\").",
           .field = Fill<&CommandLine::csv>(),
           .group = 1},
    Option{.name = "quiet",
           .letter = 'q',
           .commands = kValidateSet,
           .help = "Print nothing; only the exit status tells.",
           .field = Fill<&CommandLine::quiet>(),
           .group = 1},
    Option{.name = "language",
           .value_name = kLanguageValueName,
           .commands = kValidateSet,
           .help = "The language of the verdicts; default from the\n"
                   "environment (LANGUAGE, LC_ALL, LC_MESSAGES, LANG).",
           .values = kLanguageValues,
           .field = Fill<&CommandLine::language>()},
    Option{.name = "require-signature",
           .commands = kValidateSet,
           .help = "A report must also carry a signature by a trusted\n"
                   "certificate: an unsigned or untrusted one is invalid.",
           .field = Fill<&CommandLine::require_signature>()},
    Option{.name = "trust",
           .value_name = "CERT",
           .commands = kValidateSet,
           .help = "Trust the certificate(s) in the PEM file CERT (again for\n"
                   "more) instead of those the Folders section names.",
           .completion = kFiles,
           .field = Fill<&CommandLine::trust>()},
    Option{.name = "system-trust",
           .commands = kValidateSet,
           .help = "Also trust certificates issued by a CA of the system's\n"
                   "store.",
           .field = Fill<&CommandLine::system_trust>()},
    Option{.name = "simulate",
           .value_name = "SCENARIO",
           .commands = kReportSet | kDumpSet,
           .help = "Use the simulated indicator: a scenario file (JSON) or\n"
                   "the word \"builtin\" for the demo indicator.",
           .completion = {true, "builtin"},
           .field = Fill<&CommandLine::simulate>(),
           .needs = "a SCENARIO"},
    Option{.name = "device",
           .value_name = "SERIAL",
           .commands = kReportSet | kDumpSet,
           .help = "Use the indicator whose HID serial-number string is\n"
                   "SERIAL (none such: status 3); default: the first one.",
           .field = Fill<&CommandLine::device>()},
    Option{.name = "output",
           .letter = 'o',
           .value_name = "FILE",
           .commands = kReportSet,
           .help = "Save the report as FILE; \"-o -\" writes it to standard\n"
                   "output, never to a terminal (the path is not printed\n"
                   "then).",
           .completion = kFiles,
           .field = Fill<&CommandLine::output>(),
           .needs = "a file name"},
    Option{.name = "force",
           .commands = kReportSet,
           .help = "Replace FILE when it exists and is a regular file.",
           .field = Fill<&CommandLine::force>()},
    Option{.name = "open",
           .commands = kReportSet,
           .help = "Open the saved report in the desktop's PDF viewer; a\n"
                   "viewer that cannot be started is a warning only.",
           .field = Fill<&CommandLine::open>(),
           .conflict = {"output", "-", "cannot open standard output (-o -)"}},
    Option{.name = "no-sign",
           .commands = kReportSet,
           .help = "Do not sign the report, even with a signing identity\n"
                   "set up.",
           .field = Fill<&CommandLine::no_sign>()},
    Option{.name = "language",
           .value_name = kLanguageValueName,
           .commands = kReportSet,
           .help = "The language of the messages and of the report's texts;\n"
                   "default from the environment.",
           .values = kLanguageValues,
           .field = Fill<&CommandLine::language>()},
    Option{.name = "json",
           .commands = kDumpSet,
           .help = "Print one JSON object instead, with \"schema\": 1, the\n"
                   "units in the key names (limit_celsius, total_minutes,\n"
                   "...), a time never recorded as null and, for an indicator\n"
                   "never started, \"started\": false and \"verdict\": null.",
           .field = Fill<&CommandLine::json>()},
    Option{.name = "language",
           .value_name = kLanguageValueName,
           .commands = kDumpSet,
           .help = "The language of the messages; default from the\n"
                   "environment.",
           .values = kLanguageValues,
           .field = Fill<&CommandLine::language>()},
    Option{.name = "subject",
           .value_name = "DN",
           .commands = kSigningSet,
           .help = "create: the certificate's subject, e.g.\n"
                   "\"CN=Cold room 3,O=Example Logistics\" (\"\\,\" for a comma\n"
                   "inside a value).",
           .field = Fill<&CommandLine::signing, &SigningOptions::subject>(),
           .action = "create",
           .required = true,
           .needs = "a DN"},
    Option{.name = "days",
           .value_name = "N",
           .commands = kSigningSet,
           .help = "create: the certificate is valid for N days (default\n"
                   "{default}).",
           .field = cmdline::FillNumber<kMinCertificateDays, kMaxCertificateDays,
                                        &CommandLine::signing, &SigningOptions::days>(),
           .action = "create"},
    Option{.name = "passphrase-file",
           .value_name = "FILE",
           .commands = kSigningSet,
           .help = "import: read the passphrase from the first line of FILE\n"
                   "instead of asking on the terminal.",
           .completion = kFiles,
           .field = Fill<&CommandLine::signing, &SigningOptions::passphrase_file>(),
           .action = "import"},
    Option{.name = "timestamp-url",
           .value_name = "URL",
           .commands = kSigningSet,
           .help = "create, import, set: every signed report asks the\n"
                   "time-stamping authority (RFC 3161) at URL (http:// or\n"
                   "https://) for a timestamp; set with an empty URL: none.",
           .field = Fill<&CommandLine::signing, &SigningOptions::timestamp_url>(),
           .action = "create import set"},
    Option{.name = "timestamp-url",
           .value_name = "URL",
           .commands = kTimestampSet,
           .help = "Ask the time-stamping authority at URL (http:// or\n"
                   "https://); default: the one set for the signing identity.",
           .field = Fill<&CommandLine::timestamp_url>(),
           .needs = "a URL"},
    Option{.name = "language",
           .value_name = kLanguageValueName,
           .commands = kTimestampSet,
           .help = "The language of the lines; default from the environment.",
           .values = kLanguageValues,
           .field = Fill<&CommandLine::language>()},
};

// The rows of the commands, as the parser and the texts made of the table read them.
constexpr std::array<cmdline::Command, kCommands.size()> RowsOfCommands() {
  // The rows keep the order of kCommands, so an index, and the command bit made from it, means the
  // same command in both arrays.
  std::array<cmdline::Command, kCommands.size()> rows;
  for (std::size_t i = 0; i < kCommands.size(); ++i) rows[i] = kCommands[i].row;
  return rows;
}
constexpr auto kCommandRows = RowsOfCommands();

// The one table behind both parsing and the texts, which is why a new row reaches all of them
// without further code.
constexpr cmdline::ProgramTable kTable{"frostmark-cli", kCommandRows, kOptions};

// A command that does something itself (not help, whose operand is another).
const CliCommand* Runnable(std::string_view name) {
  // Names must match in full. Help is left out, so "help help" is answered as an unknown command,
  // while the command word "help" itself is dealt with before this lookup is reached.
  for (const CliCommand& command : kCommands)
    if (name == command.row.name && !command.row.command_operand) return &command;
  return nullptr;
}

// Returns false so that a caller can set the message and leave in a single return statement.
bool Fail(std::string& error, const std::string& message) {
  error = message;
  return false;
}

}  // namespace

// The view is of a table with static storage, so it and pointers to its elements stay valid for
// the whole run.
std::span<const CliCommand> CliCommands() { return kCommands; }

// Unlike Runnable this finds help too. An unknown name gives null, which the caller has to check.
const CliCommand* CommandNamed(std::string_view name) {
  for (const CliCommand& command : kCommands)
    if (name == command.row.name) return &command;
  return nullptr;
}

const cmdline::ProgramTable& CliTable() { return kTable; }

// The index comes from the element's address, so command must be a reference into kCommands
// itself, as CliCommands and CommandNamed give it; for a copy the subtraction would be undefined.
// For the signing row the difference is 3, which yields the same bit as kSigningSet.
cmdline::CommandSet CliCommandSet(const CliCommand& command) {
  return cmdline::CommandBit(static_cast<int>(&command - kCommands.data()));
}

// Returns true when line is ready to be run, or false with the reason in error. Both are reset
// first, so nothing from an earlier call survives. After a failure line may be partly filled and
// should not be used.
bool ParseCommandLine(const std::vector<std::string>& args, CommandLine& line, std::string& error) {
  line = CommandLine{};
  error.clear();

  // Before the command: only help and version; the scan stops at the command.
  bool asked = false;
  // Stores the option at once and notes that one was given. That note is how the code below tells
  // a finished request such as "--version" from a scan that ran on to the command word.
  const auto on_program = [&](const Option& option, const char* value) {
    option.field.store(&line, value);
    asked = true;
    return false;
  };
  // The first word that is no option is the command, so it is refused here as an operand and
  // picked up afterwards through program.next.
  const auto no_operand = [](const std::string&) { return false; };
  // The scan begins at index 0, so args must hold the arguments alone, without the program's name
  // in front.
  const cmdline::ScanResult program =
      cmdline::ScanOptions(kTable, kBeforeCommand, args, 0, true, on_program, no_operand);
  // An error is reported ahead of a help or version request found in the same scan.
  if (!program.error.empty()) return Fail(error, program.error);
  // Help and version are complete without a command; without this return, "--version" alone would
  // go on to fail with "a command is required".
  if (asked) return true;
  const std::size_t command_at = program.next;
  // This also catches an empty argument list, and it guarantees that args[command_at] and the
  // subtraction for topics below stay in range.
  if (command_at >= args.size()) {
    return Fail(error, "a command is required (" + cmdline::NamesOr(kCommandRows) + ")");
  }

  const std::string& word = args[command_at];
  // Help is handled by hand because its operand names another command and its row has no field to
  // store it in.
  if (word == kHelp->row.name) {
    line.command = kHelp;
    // Counts all that follows the word, options included: "help report" gives 2 - 0 - 1 = 1. Since
    // no option scan happens here, "help --version" is answered as an unknown command '--version'.
    const std::size_t topics = args.size() - command_at - 1;
    if (topics > 1) return Fail(error, word + ": one COMMAND at most");
    if (topics == 1) {
      const std::string& topic = args[command_at + 1];
      // The topic is kept as a pointer to the command's row, the same form AskHelp leaves, so
      // "help report" and "report --help" give the same command and topic.
      line.help_topic = Runnable(topic);
      if (!line.help_topic) return Fail(error, word + ": unknown command '" + topic + "'");
    }
    return true;
  }
  // The command must be set before Parse runs: its bit selects the option rows, and AskHelp reads
  // it as the topic when --help follows the command.
  line.command = Runnable(word);
  if (!line.command) return Fail(error, "unknown command '" + word + "'");
  // Parsing goes on just after the command word. The command's bit decides between rows of the
  // same name: "dump --json" takes the row with kDumpSet and "validate --json" the one with
  // kValidateSet, while report has no --json row at all. Success is judged by the text alone, so
  // an empty error means the line was accepted.
  error = cmdline::Parse(kTable, CliCommandSet(*line.command), args, command_at + 1, line);
  return error.empty();
}

}  // namespace fm::cli
