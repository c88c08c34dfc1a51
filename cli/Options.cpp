// Command-line parsing with glibc's getopt_long: the GNU conventions are its own
// behaviour (abbreviated long options, "-ovalue", "--opt=value", "--"), so the
// program parses as the shell tools its users know.
#include "cli/Options.h"

#include <getopt.h>

#include <cstring>
#include <functional>

namespace fm::cli {

namespace {

// What getopt_long returns: the short options' letters, the long-only options'
// numbers above any letter, 1 for an operand (the "-" ordering below).
enum OptionId : int {
  kOperand = 1,
  kHelp = 'h',
  kOutput = 'o',
  kQuiet = 'q',
  kVersion = 'V',
  kJson = 256,
  kSimulate,
  kDevice,
  kForce,
  kOpen,
  kLanguage,
};

constexpr option kProgramOptions[] = {
    {"help", no_argument, nullptr, kHelp},
    {"version", no_argument, nullptr, kVersion},
    {nullptr, 0, nullptr, 0},
};
constexpr option kValidateOptions[] = {
    {"help", no_argument, nullptr, kHelp},
    {"version", no_argument, nullptr, kVersion},
    {"json", no_argument, nullptr, kJson},
    {"quiet", no_argument, nullptr, kQuiet},
    {"language", required_argument, nullptr, kLanguage},
    {nullptr, 0, nullptr, 0},
};
constexpr option kReportOptions[] = {
    {"help", no_argument, nullptr, kHelp},
    {"version", no_argument, nullptr, kVersion},
    {"simulate", required_argument, nullptr, kSimulate},
    {"device", required_argument, nullptr, kDevice},
    {"output", required_argument, nullptr, kOutput},
    {"force", no_argument, nullptr, kForce},
    {"open", no_argument, nullptr, kOpen},
    {"language", required_argument, nullptr, kLanguage},
    {nullptr, 0, nullptr, 0},
};
constexpr option kDumpOptions[] = {
    {"help", no_argument, nullptr, kHelp},
    {"version", no_argument, nullptr, kVersion},
    {"simulate", required_argument, nullptr, kSimulate},
    {"device", required_argument, nullptr, kDevice},
    {"json", no_argument, nullptr, kJson},
    {"language", required_argument, nullptr, kLanguage},
    {nullptr, 0, nullptr, 0},
};

// The message for what getopt_long refused (code '?' or ':'); token is the
// argument it stopped at.
std::string OptionError(int code, const std::string& token, const option* options) {
  if (code == ':') return "option '" + token + "' needs a value";
  if (token.rfind("--", 0) != 0) return std::string("unknown option '-") + char(optopt) + "'";
  const std::string name = token.substr(2, token.find('=') - 2);
  int matches = 0;
  for (const option* o = options; o->name != nullptr; ++o) {
    if (std::strncmp(o->name, name.c_str(), name.size()) == 0) ++matches;
  }
  if (matches == 0) return "unknown option '--" + name + "'";
  if (matches > 1) return "ambiguous option '--" + name + "'";
  return "option '--" + name + "' takes no value";
}

// Runs getopt_long over args[first...] with short_options and options, calling
// on(id, value) for each option (and, in the "-" ordering, operand) in order;
// on returns false to stop. Sets next to the index in args of the first
// argument not scanned: the rest after "--", or where the "+" ordering stopped.
// False with error on a refused option.
bool Scan(const std::vector<std::string>& args, std::size_t first, const char* short_options,
          const option* options, const std::function<bool(int, const char*)>& on, std::size_t& next,
          std::string& error) {
  // getopt_long wants writable argv; argv[0] is a placeholder for the program.
  std::vector<std::string> copy(args.begin() + static_cast<std::ptrdiff_t>(first), args.end());
  std::vector<char*> argv{const_cast<char*>("frostmark-cli")};
  for (std::string& arg : copy) argv.push_back(arg.data());
  argv.push_back(nullptr);
  const int argc = static_cast<int>(argv.size() - 1);

  optind = 0;  // glibc: start afresh, also after an earlier scan
  opterr = 0;  // the messages are ours
  int id = 0;
  while ((id = getopt_long(argc, argv.data(), short_options, options, nullptr)) != -1) {
    if (id == '?' || id == ':') {
      error = OptionError(id, argv[static_cast<std::size_t>(optind - 1)], options);
      return false;
    }
    if (!on(id, optarg)) break;
  }
  next = first + static_cast<std::size_t>(optind - 1);
  return true;
}

std::optional<Command> CommandNamed(const std::string& name) {
  for (const Command c : {Command::kValidate, Command::kReport, Command::kDump}) {
    if (name == CommandName(c)) return c;
  }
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
  if (line.command == Command::kReport && line.output) {
    if (line.output->empty()) return Fail(error, "report: --output needs a file name");
    if (*line.output == "-" && line.open) {
      return Fail(error, "report: --open cannot open standard output (-o -)");
    }
  }
  if (line.language && *line.language != "en" && *line.language != "ru") {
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
  }
  return "";
}

bool ParseCommandLine(const std::vector<std::string>& args, CommandLine& line, std::string& error) {
  line = CommandLine{};
  error.clear();

  // Before the command: only help and version. "+": stop at the first operand.
  bool asked = false;
  std::size_t command_at = 0;
  const auto on_program = [&](int id, const char*) {
    line.command = id == kVersion ? Command::kVersion : Command::kHelp;
    asked = true;
    return false;
  };
  if (!Scan(args, 0, "+:hV", kProgramOptions, on_program, command_at, error)) return false;
  if (asked) return true;
  if (command_at >= args.size()) {
    return Fail(error, "a command is required (validate, report, dump or help)");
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

  const option* options = *command == Command::kValidate ? kValidateOptions
                          : *command == Command::kReport ? kReportOptions
                                                         : kDumpOptions;
  // "-": operands come back in order, as option 1, whatever POSIXLY_CORRECT says.
  const char* short_options = *command == Command::kValidate ? "-:hVq"
                              : *command == Command::kReport ? "-:hVo:"
                                                             : "-:hV";
  std::string operand_error;
  const auto on = [&](int id, const char* value) {
    switch (id) {
      case kHelp:
        line.help_topic = line.command;
        line.command = Command::kHelp;
        return false;
      case kVersion:
        line.command = Command::kVersion;
        return false;
      case kOperand:
        if (line.command != Command::kValidate) {
          operand_error = word + ": unexpected operand '" + value + "'";
          return false;
        }
        line.files.emplace_back(value);
        break;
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
      default:
        break;
    }
    return operand_error.empty();
  };
  std::size_t rest = 0;
  if (!Scan(args, command_at + 1, short_options, options, on, rest, error)) {
    error = word + ": " + error;
    return false;
  }
  // After "--": operands only.
  for (; rest < args.size() && operand_error.empty() && line.command == *command; ++rest) {
    on(kOperand, args[rest].c_str());
  }
  if (!operand_error.empty()) return Fail(error, operand_error);
  if (line.command == Command::kHelp || line.command == Command::kVersion) return true;
  return Check(line, error);
}

}  // namespace fm::cli
