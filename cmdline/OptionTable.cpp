// The parser and the help lines made from a program's options table. Parsing is
// glibc's getopt_long, so the program parses as the shell tools its users know.
#include "cmdline/OptionTable.h"

#include <getopt.h>

#include <cstring>

namespace fm::cmdline {

namespace {

// getopt_long's number for the long-only option at index i of a scan's list:
// above any letter.
constexpr int kFirstLongId = 256;

// The message for what getopt_long refused (code '?' or ':'); token is the
// argument it stopped at.
std::string OptionError(int code, const std::string& token,
                        const std::vector<const Option*>& options) {
  if (code == ':') return "option '" + token + "' needs a value";
  if (token.rfind("--", 0) != 0) return std::string("unknown option '-") + char(optopt) + "'";
  const std::string name = token.substr(2, token.find('=') - 2);
  int matches = 0;
  for (const Option* o : options) {
    if (o->name.substr(0, name.size()) == name) ++matches;
  }
  if (matches == 0) return "unknown option '--" + name + "'";
  if (matches > 1) return "ambiguous option '--" + name + "'";
  return "option '--" + name + "' takes no value";
}

}  // namespace

std::vector<const Option*> OptionsOf(const ProgramTable& table, CommandSet set) {
  std::vector<const Option*> options;
  for (const Option& option : table.options) {
    if ((option.commands & set) != 0) options.push_back(&option);
  }
  return options;
}

std::string OptionTerm(const Option& option) {
  std::string term;
  if (option.letter != 0) term.append("-").append(1, option.letter).append(", ");
  term.append("--").append(option.name);
  if (option.takes_value()) term.append(" ").append(option.value_name);
  return term;
}

std::string OptionHelp(const Option& option) {
  constexpr std::size_t kHelpColumn = 20;
  std::string text = "  " + OptionTerm(option);
  // The help beside the term when two blanks still fit before its column.
  if (text.size() + 2 <= kHelpColumn) {
    text.append(kHelpColumn - text.size(), ' ');
  } else {
    text.append("\n").append(kHelpColumn, ' ');
  }
  std::string_view help = option.help;
  for (std::size_t end; (end = help.find('\n')) != std::string_view::npos;
       help.remove_prefix(end + 1)) {
    text.append(help.substr(0, end)).append("\n").append(kHelpColumn, ' ');
  }
  return text.append(help).append("\n");
}

std::string RenderHelp(const HelpText& help) {
  std::string text = help.head + "\nOptions:\n";
  for (const OptionGroup& group : help.options) {
    if (!group.title.empty()) text.append("\n").append(group.title).append("\n");
    for (const Option* option : group.options) text += OptionHelp(*option);
  }
  return text + help.tail;
}

ScanResult ScanOptions(const ProgramTable& table, CommandSet command,
                       const std::vector<std::string>& args, std::size_t first,
                       bool stop_at_operand,
                       const std::function<bool(const Option&, const char*)>& on_option,
                       const std::function<bool(const std::string&)>& on_operand) {
  const std::vector<const Option*> options = OptionsOf(table, command);
  // "+": stop at the first operand; "-": operands come back in order, as 1.
  // ":": a missing value is told apart from an unknown option.
  std::string short_options = stop_at_operand ? "+:" : "-:";
  std::vector<option> long_options;
  for (std::size_t i = 0; i < options.size(); ++i) {
    const Option& o = *options[i];
    if (o.letter != 0) short_options.append(1, o.letter).append(o.takes_value() ? ":" : "");
    long_options.push_back({o.name.data(), o.takes_value() ? required_argument : no_argument,
                            nullptr, kFirstLongId + static_cast<int>(i)});
  }
  long_options.push_back({nullptr, 0, nullptr, 0});
  // The names in the table are string literals: each ends in a zero byte.

  // getopt_long wants writable argv; argv[0] is a placeholder for the program.
  std::vector<std::string> copy(args.begin() + static_cast<std::ptrdiff_t>(first), args.end());
  std::vector<char*> argv{const_cast<char*>(table.program.data())};
  for (std::string& arg : copy) argv.push_back(arg.data());
  argv.push_back(nullptr);
  const int argc = static_cast<int>(argv.size() - 1);

  ScanResult result;
  optind = 0;  // glibc: start afresh, also after an earlier scan
  opterr = 0;  // the messages are ours
  int id = 0;
  bool go_on = true;
  while (go_on && (id = getopt_long(argc, argv.data(), short_options.c_str(), long_options.data(),
                                    nullptr)) != -1) {
    if (id == '?' || id == ':') {
      result.error = OptionError(id, argv[static_cast<std::size_t>(optind - 1)], options);
      return result;
    }
    if (id == 1) {
      go_on = on_operand(optarg);
    } else if (id >= kFirstLongId) {
      go_on = on_option(*options[static_cast<std::size_t>(id - kFirstLongId)], optarg);
    } else {
      for (const Option* o : options) {
        if (o->letter == id) go_on = on_option(*o, optarg);
      }
    }
  }
  result.next = first + static_cast<std::size_t>(optind - 1);
  // After "--": operands only.
  if (go_on && !stop_at_operand) {
    for (; result.next < args.size() && go_on; ++result.next) go_on = on_operand(args[result.next]);
  }
  return result;
}

namespace {

// "--language= --help -h ...": what the shell offers for an option word.
std::string OptionWords(const std::vector<const Option*>& options) {
  std::string words;
  for (const Option* o : options) {
    if (!words.empty()) words += ' ';
    words.append("--").append(o->name).append(o->takes_value() ? "=" : "");
    if (o->letter != 0) words.append(" -").append(1, o->letter);
  }
  return words;
}

// The case arms that complete the value after each option of options that takes one.
std::string ValueArms(const std::vector<const Option*>& options, const std::string& indent) {
  std::string arms;
  for (const Option* o : options) {
    if (!o->takes_value()) continue;
    arms += indent;
    if (o->letter != 0) arms.append("-").append(1, o->letter).append(" | ");
    arms.append("--").append(o->name).append(")\n");
    if (o->completion.files) arms += indent + "    _filedir\n";
    if (!o->completion.words.empty()) {
      arms.append(indent)
          .append("    COMPREPLY+=($(compgen -W '")
          .append(o->completion.words)
          .append("' -- \"$cur\"))\n");
    }
    arms += indent + "    return\n" + indent + "    ;;\n";
  }
  return arms;
}

}  // namespace

std::string BashCompletion(const ProgramTable& table) {
  std::string function = "_";
  for (const char c : table.program) function += c == '-' ? '_' : c;
  std::string commands, command_words;
  for (const Command& c : table.commands) {
    commands.append(commands.empty() ? "" : " ").append(c.name);
    if (!c.command_operand) command_words.append(command_words.empty() ? "" : " ").append(c.name);
  }
  std::string script = "# bash completion for " + std::string(table.program) +
                       R"(: its commands, each command's options, and
# files where a file is asked for. Made from the program's options table when
# it is built; installed where bash-completion looks for it.

)" + function + R"(() {
    local cur prev words cword split
    _init_completion -s || return

    # The command is the first word that is not an option; "--" after it ends
    # the options.
    local i command="" command_at=0 options_ended=""
    for ((i = 1; i < cword; i++)); do
        if [[ -z $command ]]; then
            [[ ${words[i]} != -* ]] && command=${words[i]} command_at=$i
        elif [[ ${words[i]} == -- ]]; then
            options_ended=1
        fi
    done

    if [[ -z $command ]]; then
        if [[ $cur == -* ]]; then
            COMPREPLY=($(compgen -W ')" +
                       OptionWords(OptionsOf(table, kBeforeCommand)) + R"(' -- "$cur"))
        else
            COMPREPLY=($(compgen -W ')" +
                       commands + R"(' -- "$cur"))
        fi
        return
    fi

    local options="" files=""
    case $command in
)";
  for (std::size_t i = 0; i < table.commands.size(); ++i) {
    const Command& c = table.commands[i];
    script.append("        ").append(c.name).append(")\n");
    if (c.command_operand) {
      script +=
          "            ((cword == command_at + 1)) &&\n"
          "                COMPREPLY=($(compgen -W '" +
          command_words + "' -- \"$cur\"))\n            return\n            ;;\n";
      continue;
    }
    const std::vector<const Option*> options = OptionsOf(table, CommandBit(static_cast<int>(i)));
    script += "            options='" + OptionWords(options) + "'" +
              (c.file_operands ? " files=1" : "") + "\n";
    if (!c.first_operand_words.empty()) {
      script +=
          "            if ((cword == command_at + 1)) && [[ $cur != -* ]]; then\n"
          "                COMPREPLY=($(compgen -W '" +
          std::string(c.first_operand_words) +
          "' -- \"$cur\"))\n                return\n            fi\n";
    }
    const std::string arms = ValueArms(options, "                    ");
    if (!arms.empty()) {
      script +=
          "            if [[ -z $options_ended ]]; then\n"
          "                case $prev in\n" +
          arms +
          "                esac\n"
          "                $split && return\n"
          "            fi\n";
    }
    script += "            ;;\n";
  }
  script += R"(        *) return ;;
    esac

    if [[ -z $options_ended && $cur == -* ]]; then
        COMPREPLY=($(compgen -W "$options" -- "$cur"))
        [[ ${COMPREPLY-} == *= ]] && compopt -o nospace
        return
    fi
    [[ -n $files ]] && _filedir
}
complete -F )" +
            function + " " + std::string(table.program) + "\n";
  return script;
}

}  // namespace fm::cmdline
