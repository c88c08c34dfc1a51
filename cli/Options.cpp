// frostmark-cli's options table and the command line made of it. Adding an
// option: a row in kOptions (with the commands that take it), an OptionId, a
// field in CommandLine and its case in ParseCommandLine's switch; --help, the
// manual page and the bash completion follow from the row.
#include "cli/Options.h"

#include <array>
#include <string_view>

#include "app/Language.h"

namespace fm::cli {

namespace {

using cmdline::CommandBit;
using cmdline::kBeforeCommand;
using cmdline::Option;

// The commands' places in kCommands, as the options' command sets name them.
enum CommandIndex : int { kValidateAt, kReportAt, kDumpAt, kSigningAt, kHelpAt };
constexpr cmdline::CommandSet kValidateSet = CommandBit(kValidateAt);
constexpr cmdline::CommandSet kReportSet = CommandBit(kReportAt);
constexpr cmdline::CommandSet kDumpSet = CommandBit(kDumpAt);
constexpr cmdline::CommandSet kSigningSet = CommandBit(kSigningAt);
constexpr cmdline::CommandSet kEveryCommand =
    kBeforeCommand | kValidateSet | kReportSet | kDumpSet | kSigningSet;

constexpr std::array kCommands = {
    cmdline::Command{"validate", true, false},
    cmdline::Command{"report", false, false},
    cmdline::Command{"dump", false, false},
    cmdline::Command{"signing", true, false, "create import show export-certificate remove"},
    cmdline::Command{"help", false, true},
};

enum OptionId : int {
  kHelp,
  kVersion,
  kJson,
  kQuiet,
  kSimulate,
  kDevice,
  kOutput,
  kForce,
  kOpen,
  kLanguage,
  kRequireSignature,
  kTrust,
  kSystemTrust,
  kNoSign,
  kSubject,
  kDays,
  kPassphraseFile,
};

constexpr cmdline::ValueCompletion kFiles{true, {}};
constexpr cmdline::ValueCompletion kLanguages{false, "en ru"};

// In the order --help lists them. An option may have a row per command where
// its help differs (--json, --language); a command takes a name once.
constexpr std::array kOptions = {
    Option{"help",
           'h',
           {},
           kEveryCommand,
           "Print the help (after a command: the command's) and exit.",
           {},
           kHelp},
    Option{"version", 'V', {}, kEveryCommand, "Print the version and exit.", {}, kVersion},
    Option{"json",
           0,
           {},
           kValidateSet,
           "Print one JSON document on standard output instead:\n"
           "{\"schema\": 1, \"valid\": BOOL, \"files\": [{\"name\": NAME,\n"
           "\"verdict\": \"valid\"|\"invalid\", \"reason\": null|REASON,\n"
           "\"signature\": null|SIGNATURE}, ...]} with the files in\n"
           "operand order, NAME exactly as given and REASON one of\n"
           "the reasons above. SIGNATURE (null: not signed) is\n"
           "{\"state\": \"trusted\"|\"not trusted\"|\"broken\", \"subject\",\n"
           "\"fingerprint_sha256\", \"time\", \"trusted\": BOOL, \"anchor\":\n"
           "null|{\"subject\", \"source\"}, \"problem\"}. A NAME that is\n"
           "not UTF-8 has its bad bytes replaced by U+FFFD, and the\n"
           "file also gets \"name_hex\": the name's bytes in hex.\n"
           "Punctuation, spaces and controls outside ASCII are\n"
           "written as \\u escapes.",
           {},
           kJson},
    Option{
        "quiet", 'q', {}, kValidateSet, "Print nothing; only the exit status tells.", {}, kQuiet},
    Option{"language", 0, "en|ru", kValidateSet,
           "The language of the verdicts; default from the\n"
           "environment (LANGUAGE, LC_ALL, LC_MESSAGES, LANG).",
           kLanguages, kLanguage},
    Option{"require-signature",
           0,
           {},
           kValidateSet,
           "A report must also carry a signature by a trusted\n"
           "certificate: an unsigned or untrusted one is invalid.",
           {},
           kRequireSignature},
    Option{"trust", 0, "CERT", kValidateSet,
           "Trust the certificate(s) in the PEM file CERT (again for\n"
           "more) instead of those in ~/.local/share/frostmark/trusted/\n"
           "and /etc/frostmark/trusted/.",
           kFiles, kTrust},
    Option{"system-trust",
           0,
           {},
           kValidateSet,
           "Also trust certificates issued by a CA of the system's\n"
           "store.",
           {},
           kSystemTrust},
    Option{"simulate",
           0,
           "SCENARIO",
           kReportSet | kDumpSet,
           "Use the simulated indicator: a scenario file (JSON) or\n"
           "the word \"builtin\" for the demo indicator.",
           {true, "builtin"},
           kSimulate},
    Option{"device",
           0,
           "SERIAL",
           kReportSet | kDumpSet,
           "Use the indicator whose HID serial-number string is\n"
           "SERIAL (none such: status 3); default: the first one.",
           {},
           kDevice},
    Option{"output", 'o', "FILE", kReportSet,
           "Save the report as FILE; \"-o -\" writes it to standard\n"
           "output, never to a terminal (the path is not printed\n"
           "then).",
           kFiles, kOutput},
    Option{"force",
           0,
           {},
           kReportSet,
           "Replace FILE when it exists and is a regular file.",
           {},
           kForce},
    Option{"open",
           0,
           {},
           kReportSet,
           "Open the saved report in the desktop's PDF viewer; a\n"
           "viewer that cannot be started is a warning only.",
           {},
           kOpen},
    Option{"no-sign",
           0,
           {},
           kReportSet,
           "Do not sign the report, even with a signing identity\n"
           "set up.",
           {},
           kNoSign},
    Option{"language", 0, "en|ru", kReportSet,
           "The language of the messages and of the report's texts;\n"
           "default from the environment.",
           kLanguages, kLanguage},
    Option{"json",
           0,
           {},
           kDumpSet,
           "Print one JSON object instead, with \"schema\": 1, the\n"
           "units in the key names (limit_celsius, total_minutes,\n"
           "...), a time never recorded as null and, for an indicator\n"
           "never started, \"started\": false and \"verdict\": null.",
           {},
           kJson},
    Option{"language", 0, "en|ru", kDumpSet,
           "The language of the messages; default from the\n"
           "environment.",
           kLanguages, kLanguage},
    Option{"subject",
           0,
           "DN",
           kSigningSet,
           "create: the certificate's subject, e.g.\n"
           "\"CN=Cold room 3,O=Example Logistics\" (\"\\,\" for a comma\n"
           "inside a value).",
           {},
           kSubject},
    Option{"days",
           0,
           "N",
           kSigningSet,
           "create: the certificate is valid for N days (default\n"
           "365).",
           {},
           kDays},
    Option{"passphrase-file", 0, "FILE", kSigningSet,
           "import: read the passphrase from the first line of FILE\n"
           "instead of asking on the terminal.",
           kFiles, kPassphraseFile},
};

constexpr cmdline::ProgramTable kTable{"frostmark-cli", kCommands, kOptions};

std::optional<Command> CommandNamed(const std::string& name) {
  for (const Command c :
       {Command::kValidate, Command::kReport, Command::kDump, Command::kSigning}) {
    if (name == CommandName(c)) return c;
  }
  return std::nullopt;
}

cmdline::CommandSet CommandSetOf(Command command) {
  switch (command) {
    case Command::kValidate:
      return kValidateSet;
    case Command::kReport:
      return kReportSet;
    case Command::kDump:
      return kDumpSet;
    case Command::kSigning:
      return kSigningSet;
    case Command::kHelp:
    case Command::kVersion:
      break;
  }
  return kBeforeCommand;
}

std::optional<SigningAction> SigningActionNamed(const std::string& word) {
  static constexpr std::pair<std::string_view, SigningAction> kActions[] = {
      {"create", SigningAction::kCreate},
      {"import", SigningAction::kImport},
      {"show", SigningAction::kShow},
      {"export-certificate", SigningAction::kExportCertificate},
      {"remove", SigningAction::kRemove}};
  for (const auto& [name, action] : kActions)
    if (word == name) return action;
  return std::nullopt;
}

bool Fail(std::string& error, const std::string& message) {
  error = message;
  return false;
}
// Checks what the options of a command leave together.
bool Check(const CommandLine& line, std::string& error) {
  const std::string name = CommandName(line.command);
  if (line.command == Command::kValidate) {
    if (line.files.empty()) return Fail(error, "validate: a FILE is required");
    if (line.json && line.quiet)
      return Fail(error, "validate: --json and --quiet exclude each other");
  }
  if (line.command == Command::kSigning) {
    const std::vector<std::string>& words = line.files;
    const auto action = words.empty() ? std::nullopt : SigningActionNamed(words[0]);
    if (!action)
      return Fail(error,
                  "signing: an action is required (create, import, show, "
                  "export-certificate or remove)");
    const SigningAction what = *action;
    if (words.size() != (what == SigningAction::kImport ? 2u : 1u))
      return Fail(error, what == SigningAction::kImport
                             ? "signing import: one FILE.p12 is required"
                             : "signing: unexpected operand '" + words.back() + "'");
    if ((what == SigningAction::kCreate) != !line.signing.subject.empty())
      return Fail(error, what == SigningAction::kCreate ? "signing create: --subject is required"
                                                        : "signing: --subject is for create");
    if (line.signing.days != 365 && what != SigningAction::kCreate)
      return Fail(error, "signing: --days is for create");
    if (line.signing.passphrase_file && what != SigningAction::kImport)
      return Fail(error, "signing: --passphrase-file is for import");
    if (line.signing.days < 1 || line.signing.days > 36500)
      return Fail(error, "signing create: --days is a number from 1 to 36500");
  }
  if (line.command == Command::kReport && line.output) {
    if (line.output->empty()) return Fail(error, "report: --output needs a file name");
    if (*line.output == "-" && line.open) {
      return Fail(error, "report: --open cannot open standard output (-o -)");
    }
  }
  // The one rule for a language's name is ChooseLanguage's, as the GUI's.
  if (line.language && !ChooseLanguage(line.language)) {
    return Fail(error, name + ": --language is en or ru");
  }
  return true;
}

}  // namespace

const char* CommandName(Command command) {
  switch (command) {
    case Command::kHelp:
      return "help";
    case Command::kVersion:
      return "version";
    case Command::kValidate:
      return "validate";
    case Command::kReport:
      return "report";
    case Command::kDump:
      return "dump";
    case Command::kSigning:
      return "signing";
  }
  return "";
}

const cmdline::ProgramTable& CliTable() { return kTable; }

cmdline::CommandSet CliCommandSet(Command command) { return CommandSetOf(command); }

bool ParseCommandLine(const std::vector<std::string>& args, CommandLine& line, std::string& error) {
  line = CommandLine{};
  error.clear();

  // Before the command: only help and version; the scan stops at the command.
  bool asked = false;
  const auto on_program = [&](const Option& option, const char*) {
    line.command = option.id == kVersion ? Command::kVersion : Command::kHelp;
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
    return Fail(error, "a command is required (validate, report, dump, signing or help)");
  }

  const std::string& word = args[command_at];
  if (word == "help") {
    const std::size_t topics = args.size() - command_at - 1;
    if (topics > 1) return Fail(error, "help: one COMMAND at most");
    if (topics == 1) {
      const std::string& topic = args[command_at + 1];
      line.help_topic = CommandNamed(topic);
      if (!line.help_topic) return Fail(error, "help: unknown command '" + topic + "'");
    }
    return true;
  }
  const std::optional<Command> command = CommandNamed(word);
  if (!command) return Fail(error, "unknown command '" + word + "'");
  line.command = *command;

  std::string operand_error;
  const auto on_option = [&](const Option& option, const char* value) {
    switch (static_cast<OptionId>(option.id)) {
      case kHelp:
        line.help_topic = line.command;
        line.command = Command::kHelp;
        return false;
      case kVersion:
        line.command = Command::kVersion;
        return false;
      case kJson:
        line.json = true;
        break;
      case kQuiet:
        line.quiet = true;
        break;
      case kSimulate:
        line.simulate = value;
        if (line.simulate.empty()) operand_error = word + ": --simulate needs a SCENARIO";
        break;
      case kDevice:
        line.device = value;
        break;
      case kOutput:
        line.output = value;
        break;
      case kForce:
        line.force = true;
        break;
      case kOpen:
        line.open = true;
        break;
      case kLanguage:
        line.language = value;
        break;
      case kRequireSignature:
        line.require_signature = true;
        break;
      case kTrust:
        line.trust.emplace_back(value);
        break;
      case kSystemTrust:
        line.system_trust = true;
        break;
      case kNoSign:
        line.no_sign = true;
        break;
      case kSubject:
        line.signing.subject = value;
        if (line.signing.subject.empty()) operand_error = word + ": --subject needs a DN";
        break;
      case kDays: {
        const std::string days = value;
        const bool digits = !days.empty() && days.size() <= 5 &&
                            days.find_first_not_of("0123456789") == std::string::npos;
        line.signing.days = digits ? std::stoi(days) : 0;
        break;
      }
      case kPassphraseFile:
        line.signing.passphrase_file = value;
        break;
    }
    return operand_error.empty();
  };
  const auto on_operand = [&](const std::string& value) {
    if (line.command != Command::kValidate && line.command != Command::kSigning) {
      operand_error = word + ": unexpected operand '" + value + "'";
      return false;
    }
    line.files.push_back(value);
    return true;
  };
  const cmdline::ScanResult scan = cmdline::ScanOptions(
      kTable, CommandSetOf(*command), args, command_at + 1, false, on_option, on_operand);
  if (!scan.error.empty()) return Fail(error, word + ": " + scan.error);
  if (!operand_error.empty()) return Fail(error, operand_error);
  if (line.command == Command::kHelp || line.command == Command::kVersion) return true;
  if (!Check(line, error)) return false;
  if (line.command == Command::kSigning) {
    // The operands were the action and its file.
    line.signing.action = *SigningActionNamed(line.files[0]);
    if (line.files.size() > 1) line.signing.file = line.files[1];
    line.files.clear();
  }
  return true;
}

}  // namespace fm::cli
