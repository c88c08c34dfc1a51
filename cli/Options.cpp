// frostmark-cli's options table and the command line made of it. Adding an
// option: a row in kOptions naming the field of CommandLine it fills (and the
// commands that take it); the parser, --help and its synopsis, the manual
// page and the bash completion follow from the row.
#include "cli/Options.h"

#include <array>
#include <string_view>

#include "identity/SigningIdentity.h"
#include "resources/Languages.h"

namespace fm::cli {

namespace {

using cmdline::Action;
using cmdline::Fill;
using cmdline::kBeforeCommand;
using cmdline::Option;
using cmdline::Set;

// A command's bit: the table's command rows are in the order of Command.
constexpr cmdline::CommandSet Bit(Command command) {
  return cmdline::CommandBit(static_cast<int>(command));
}
constexpr cmdline::CommandSet kValidateSet = Bit(Command::kValidate);
constexpr cmdline::CommandSet kReportSet = Bit(Command::kReport);
constexpr cmdline::CommandSet kDumpSet = Bit(Command::kDump);
constexpr cmdline::CommandSet kSigningSet = Bit(Command::kSigning);
constexpr cmdline::CommandSet kEveryCommand =
    kBeforeCommand | kValidateSet | kReportSet | kDumpSet | kSigningSet;

template <SigningAction action>
constexpr cmdline::Field SetAction() {
  return Set<action, &CommandLine::signing, &SigningOptions::action>();
}
constexpr std::array kSigningActions = {
    Action{"create", SetAction<SigningAction::kCreate>()},
    Action{"import",
           SetAction<SigningAction::kImport>(),
           {"FILE.p12", Fill<&CommandLine::signing, &SigningOptions::file>()}},
    Action{"show", SetAction<SigningAction::kShow>()},
    Action{"export-certificate", SetAction<SigningAction::kExportCertificate>()},
    Action{"remove", SetAction<SigningAction::kRemove>()},
};

// In the order of Command.
constexpr std::array kCommands = {
    cmdline::Command{"validate", {"FILE...", Fill<&CommandLine::files>()}},
    cmdline::Command{"report"},
    cmdline::Command{"dump"},
    cmdline::Command{"signing", {}, kSigningActions},
    cmdline::Command{"help", {"[COMMAND]"}, {}, true},
};

// --help after a command asks for that command's help.
std::string AskHelp(CommandLine& line, const char*) {
  if (line.command != Command::kHelp) line.help_topic = line.command;
  line.command = Command::kHelp;
  return {};
}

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
           .field = Set<Command::kVersion, &CommandLine::command>(),
           .ends_scan = true},
    Option{.name = "json",
           .commands = kValidateSet,
           .help = "Print one JSON document on standard output instead:\n"
                   "{\"schema\": 1, \"valid\": BOOL, \"files\": [{\"name\": NAME,\n"
                   "\"verdict\": \"valid\"|\"invalid\", \"reason\": null|REASON,\n"
                   "\"signature\": null|SIGNATURE, \"report\": null|DATA}, ...]}\n"
                   "with the files in operand order, NAME exactly as given\n"
                   "and REASON one of the reasons above. SIGNATURE (null:\n"
                   "not signed) is\n"
                   "{\"state\": \"trusted\"|\"not trusted\"|\"broken\", \"subject\",\n"
                   "\"fingerprint_sha256\", \"time\", \"trusted\": BOOL, \"anchor\":\n"
                   "null|{\"subject\", \"source\"}, \"problem\"}. A NAME that is\n"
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
                   "checked (the columns: README, \"The table of many\n"
                   "reports\").",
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
};

constexpr cmdline::ProgramTable kTable{"frostmark-cli", kCommands, kOptions};

std::optional<Command> CommandNamed(const std::string& name) {
  for (std::size_t i = 0; i < kCommands.size(); ++i) {
    if (name == kCommands[i].name && !kCommands[i].command_operand) return Command(i);
  }
  return std::nullopt;
}

bool Fail(std::string& error, const std::string& message) {
  error = message;
  return false;
}

}  // namespace

const char* CommandName(Command command) {
  if (command == Command::kVersion) return "version";
  return kCommands[static_cast<std::size_t>(command)].name.data();
}

const cmdline::ProgramTable& CliTable() { return kTable; }

cmdline::CommandSet CliCommandSet(Command command) {
  return command == Command::kVersion ? kBeforeCommand : Bit(command);
}

bool ParseCommandLine(const std::vector<std::string>& args, CommandLine& line, std::string& error) {
  line = CommandLine{};
  error.clear();

  // Before the command: only help and version; the scan stops at the command.
  bool asked = false;
  const auto on_program = [&](const Option& option, const char* value) {
    option.field.store(&line, value);
    asked = true;
    return false;
  };
  const auto no_operand = [](const std::string&) { return false; };
  const cmdline::ScanResult program =
      cmdline::ScanOptions(kTable, kBeforeCommand, args, 0, true, on_program, no_operand);
  if (!program.error.empty()) return Fail(error, program.error);
  if (asked) return true;
  const std::size_t command_at = program.next;
  if (command_at >= args.size()) {
    return Fail(error, "a command is required (" + cmdline::NamesOr(kCommands) + ")");
  }

  const std::string& word = args[command_at];
  if (word == CommandName(Command::kHelp)) {
    const std::size_t topics = args.size() - command_at - 1;
    if (topics > 1) return Fail(error, word + ": one COMMAND at most");
    if (topics == 1) {
      const std::string& topic = args[command_at + 1];
      line.help_topic = CommandNamed(topic);
      if (!line.help_topic) return Fail(error, word + ": unknown command '" + topic + "'");
    }
    return true;
  }
  const std::optional<Command> command = CommandNamed(word);
  if (!command) return Fail(error, "unknown command '" + word + "'");
  line.command = *command;
  error = cmdline::Parse(kTable, Bit(*command), args, command_at + 1, line);
  return error.empty();
}

}  // namespace fm::cli
