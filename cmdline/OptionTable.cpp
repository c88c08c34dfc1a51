// The parser and the help lines made from a program's options table. Parsing is
// glibc's getopt_long, so the program parses as the shell tools its users know.
#include "cmdline/OptionTable.h"

#include <getopt.h>

#include <algorithm>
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
  // mingw-w64's getopt_long also says ':' for a value given to an option that
  // takes none ("--json=yes"): the token tells the two apart.
  if (code == ':' && token.find('=') == std::string::npos)
    return "option '" + token + "' needs a value";
  // For a refused letter getopt_long leaves the letter in optopt, so the message takes it from
  // there and not from the token.
  if (token.rfind("--", 0) != 0) return std::string("unknown option '-") + char(optopt) + "'";
  // The name lies between the dashes and the "=": for "--json=yes" the "=" is at 6, and 6 - 2 = 4
  // characters give "json". Without a "=" the count is huge and substr stops at the end.
  const std::string name = token.substr(2, token.find('=') - 2);
  // getopt_long accepts a long name cut short as long as it fits one option, so prefixes are
  // counted here too. With one match the option was known and a missing value is dealt with above,
  // which leaves a value it does not take.
  int matches = 0;
  for (const Option* o : options) {
    if (o->name.substr(0, name.size()) == name) ++matches;
  }
  if (matches == 0) return "unknown option '--" + name + "'";
  if (matches > 1) return "ambiguous option '--" + name + "'";
  return "option '--" + name + "' takes no value";
}

}  // namespace

// An option belongs to the result when it shares at least one bit with set. The pointers refer to
// the table's own rows, in table order, so the rows must outlive them; ScanOptions uses the
// position as an id, and Synopsis and ParseInto compare the addresses to find the earlier row.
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

std::string OptionHelpText(const Option& option) {
  std::string help(option.help);
  constexpr std::string_view kDefault = "{default}";
  const std::size_t at = help.find(kDefault);
  // Only the first mark is replaced, and a row without default_text keeps the mark in its text as
  // it stands.
  if (at != std::string::npos && option.field.default_text != nullptr) {
    help.replace(at, kDefault.size(), option.field.default_text());
  }
  return help;
}

// "  -h, --help" is 12 characters, so 8 blanks bring the help to column 20. A term that makes the
// line longer than 18 stays alone on it, and the help starts at the same column on the next line.
std::string OptionHelp(const Option& option) {
  constexpr std::size_t kHelpColumn = 20;
  std::string text = "  " + OptionTerm(option);
  // The help beside the term when two blanks still fit before its column.
  if (text.size() + 2 <= kHelpColumn) {
    text.append(kHelpColumn - text.size(), ' ');
  } else {
    text.append("\n").append(kHelpColumn, ' ');
  }
  // Kept in a variable of its own because the view below points into it while the loop cuts lines
  // off its front.
  const std::string text_of_help = OptionHelpText(option);
  std::string_view help = text_of_help;
  // Each line end inside the help is followed by the indent, so the later lines stand under the
  // first. The last piece is added after the loop; a help text ending in a line end would leave a
  // line of blanks.
  for (std::size_t end; (end = help.find('\n')) != std::string_view::npos;
       help.remove_prefix(end + 1)) {
    text.append(help.substr(0, end)).append("\n").append(kHelpColumn, ' ');
  }
  return text.append(help).append("\n");
}

// The head must end in a line end of its own, as the one added here makes the blank line before
// "Options:". The tail is added unchanged.
std::string RenderHelp(const HelpText& help) {
  std::string text = help.head + "\nOptions:\n";
  for (const OptionGroup& group : help.options) {
    if (!group.title.empty()) text.append("\n").append(group.title).append("\n");
    for (const Option* option : group.options) text += OptionHelp(*option);
  }
  return text + help.tail;
}

namespace {

// Whether an option row's actions ("create import set") name action.
bool TakesAction(std::string_view actions, std::string_view action) {
  // Whole words are compared, so "port" does not match "import". After the last word there is no
  // blank: find gives npos, substr takes all that is left, and the loop breaks. An empty list
  // names no action.
  while (!actions.empty()) {
    const std::size_t blank = actions.find(' ');
    if (actions.substr(0, blank) == action) return true;
    if (blank == std::string_view::npos) break;
    actions.remove_prefix(blank + 1);
  }
  return false;
}

// The row's actions for people: "create", "create or import", "create, import or set".
std::string ActionsOr(std::string_view actions) {
  std::string text(actions);
  const std::size_t last = text.rfind(' ');
  if (last == std::string::npos) return text;
  text.replace(last, 1, " or ");
  for (std::size_t at = text.find(' '); at < last; at = text.find(' ', at + 2))
    text.replace(at, 1, ", ");
  return text;
}

}  // namespace

// Turns the command's rows into getopt_long's two lists, scans args from index first on and hands
// each find to a callback. A callback that returns false ends the scan without an error. On
// success, next is an index into args, not into the argv built here; on an error it is not set.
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
    // With a null flag getopt_long returns the last member, so the id minus kFirstLongId is the
    // row's index in options. Starting at 256 keeps these ids apart from the letters and from the
    // 1 that marks an operand.
    long_options.push_back({o.name.data(), o.takes_value() ? required_argument : no_argument,
                            nullptr, kFirstLongId + static_cast<int>(i)});
  }
  long_options.push_back({nullptr, 0, nullptr, 0});
  // The names in the table are string literals: each ends in a zero byte.

  // getopt_long wants writable argv; argv[0] is a placeholder for the program.
  std::vector<std::string> copy(args.begin() + static_cast<std::ptrdiff_t>(first), args.end());
  std::vector<char*> argv{const_cast<char*>(table.program.data())};
  // argv points into the strings of copy, so copy must not change from here on. The values handed
  // to on_option point there too and end with this call; a callback that wants to keep one has to
  // copy it.
  for (std::string& arg : copy) argv.push_back(arg.data());
  argv.push_back(nullptr);
  const int argc = static_cast<int>(argv.size() - 1);

  ScanResult result;
  // getopt_long keeps its place in global variables, so a callback must not start another scan,
  // and two threads must not scan at once.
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
      // A letter carries no index, so its row is searched for. Within one command a letter must
      // belong to a single row, or on_option would be called for each row that has it.
      for (const Option* o : options) {
        if (o->letter == id) go_on = on_option(*o, optarg);
      }
    }
  }
  // argv[1] is args[first], so argv's index k is first + k - 1 in args: with first = 1 and optind
  // = 3 the next argument is args[3].
  result.next = first + static_cast<std::size_t>(optind - 1);
  // After "--": operands only.
  if (go_on && !stop_at_operand) {
    // In the "-" mode getopt_long stops only at the end or after a "--", so whatever is left is an
    // operand, even with a dash in front. With stop_at_operand the rest is left to the caller,
    // from next on.
    for (; result.next < args.size() && go_on; ++result.next) go_on = on_operand(args[result.next]);
  }
  return result;
}

// Returns an empty string when field was set; otherwise field keeps its value and the text
// completes a message that starts with the option's name, as ParseInto builds it. value must not
// be null.
std::string AssignNumber(int& field, const char* value, int least, int most) {
  const std::string_view digits = value;
  // Nine digits at most keep stoi within a 32-bit int: 999999999 is below 2147483647. Signs and
  // blanks are refused, while leading zeros are accepted.
  const bool number = !digits.empty() && digits.size() <= 9 &&
                      digits.find_first_not_of("0123456789") == std::string_view::npos;
  // What is no number becomes least - 1, which the range test below refuses, so both errors share
  // one message. least must therefore be above the smallest int.
  const int n = number ? std::stoi(std::string(digits)) : least - 1;
  if (n < least || n > most) {
    return "is a number from " + std::to_string(least) + " to " + std::to_string(most);
  }
  field = n;
  return {};
}

namespace {

// The command of a single bit in table; null for kBeforeCommand.
const Command* CommandOf(const ProgramTable& table, CommandSet command) {
  // A command's bit follows from its position in the table. A set of several bits equals no single
  // one and also gives null.
  for (std::size_t i = 0; i < table.commands.size(); ++i) {
    if (CommandBit(static_cast<int>(i)) == command) return &table.commands[i];
  }
  return nullptr;
}

// The blank-separated words of a table's text, in order.
std::vector<std::string_view> Words(std::string_view text) {
  std::vector<std::string_view> words;
  for (std::size_t at = 0; at < text.size();) {
    // At the last word find gives npos, and min turns that into the text's end. Two blanks in a
    // row make end equal to at, so no empty word gets in, and IsOneOf refuses an empty value.
    const std::size_t end = std::min(text.find(' ', at), text.size());
    if (end > at) words.push_back(text.substr(at, end - at));
    at = end + 1;
  }
  return words;
}

bool IsOneOf(std::string_view value, std::string_view words) {
  const auto list = Words(words);
  return std::find(list.begin(), list.end(), value) != list.end();
}

// "en or ru", "a, b or c".
std::string WordsOr(std::string_view words) {
  // NamesOr is also used on a command's actions, which have a name member; Row gives plain words
  // the same shape.
  struct Row {
    std::string_view name;
  };
  std::vector<Row> rows;
  for (const std::string_view word : Words(words)) rows.push_back({word});
  return NamesOr(rows);
}

std::string Prefixed(std::string_view where, const std::string& message) {
  return where.empty() ? message : std::string(where) + ": " + message;
}

// An operand rule read from its synopsis: "FILE..." one or more, "[REPORT]"
// one at most, "[REPORT...]" any number, "FILE.p12" exactly one, "" none.
struct OperandRule {
  std::string_view word;  // "FILE"
  std::size_t least = 0, most = 0;
  bool optional = false, many = false;
};
// "[REPORT...]" loses its brackets, then its dots: the word is REPORT, least 0 and most the
// largest size_t. The brackets must go first, as the dots are looked for at the very end. An empty
// synopsis leaves both limits at 0, so every operand is one too many.
OperandRule RuleOf(std::string_view synopsis) {
  OperandRule rule;
  if (synopsis.empty()) return rule;
  rule.optional = synopsis.starts_with('[');
  if (rule.optional) synopsis = synopsis.substr(1, synopsis.size() - 2);
  rule.many = synopsis.ends_with("...");
  if (rule.many) synopsis.remove_suffix(3);
  rule.word = synopsis;
  rule.least = rule.optional ? 0 : 1;
  rule.most = rule.many ? std::size_t(-1) : 1;
  return rule;
}

// "-o FILE | --output=FILE", "-h | --help", "--trust CERT": the option in a synopsis.
std::string SynopsisTerm(const Option& o, bool long_only) {
  std::string term = "--" + std::string(o.name);
  // long_only is for a group of options that exclude each other, where " | " already separates the
  // options and must not separate the two spellings of one as well.
  if (o.letter == 0 || long_only)
    return o.takes_value() ? term + " " + std::string(o.value_name) : term;
  const std::string letter = std::string("-") + o.letter;
  if (!o.takes_value()) return letter + " | " + term;
  return letter + " " + std::string(o.value_name) + " | " + term + "=" + std::string(o.value_name);
}

std::string SynopsisItem(const Option& o) {
  // A required option stands without brackets, and then without the dots even if it may be
  // repeated.
  if (o.required) return SynopsisTerm(o, false);
  return "[" + SynopsisTerm(o, false) + "]" + (o.field.repeats ? "..." : "");
}

// items after lead, the lines after the first indented to lead's end, each
// line at most 88 columns wide where the items allow.
std::string Wrapped(const std::string& lead, const std::vector<std::string>& items) {
  constexpr std::size_t kWidth = 88;
  std::string text = lead;
  std::size_t column = lead.size();
  for (std::size_t i = 0; i < items.size(); ++i) {
    // The 1 is the blank before the item: at column 60 an item of 27 still fits (60 + 1 + 27 =
    // 88), one of 28 starts a new line. The first item stays beside lead whatever its length, and
    // no item is broken.
    if (i > 0 && column + 1 + items[i].size() > kWidth) {
      text += "\n" + std::string(lead.size(), ' ');
      column = lead.size();
    } else if (i > 0) {
      text += ' ';
      ++column;
    }
    text += items[i];
    column += items[i].size();
  }
  return text + "\n";
}

}  // namespace

// Builds one of three forms: the alternatives of a command that takes a command's name, one
// wrapped line of options and operands, or a line for each action. Without a command it describes
// the program itself.
std::string Synopsis(const ProgramTable& table, CommandSet command) {
  const Command* c = CommandOf(table, command);
  const std::string lead =
      "  " + std::string(table.program) + (c ? " " + std::string(c->name) : std::string());
  const std::vector<const Option*> options = OptionsOf(table, command);
  if (c && c->command_operand) {
    // help [COMMAND] | COMMAND --help | -h | --help | ...
    std::string line = lead + " " + std::string(c->operands.synopsis);
    // The first row of the options before the command is the one shown after COMMAND, so the
    // table's order decides which it is.
    const std::vector<const Option*> own = OptionsOf(table, kBeforeCommand);
    if (!own.empty()) line += " | COMMAND --" + std::string(own.front()->name);
    for (const Option* o : own) line += " | " + SynopsisTerm(*o, false);
    return line + "\n";
  }
  std::vector<std::string> items;
  for (const Option* o : options) {
    // Options that also stand before the command are left out of a command's line, but kept when
    // there is no command, as in the desktop programs' table. Those bound to an action are added
    // to that action's line below.
    if ((c && (o->commands & kBeforeCommand) != 0) || !o->action.empty()) continue;
    if (o->group == 0) {
      items.push_back(SynopsisItem(*o));
      continue;
    }
    // The whole group is written where its first row stands. Its later rows build the same text
    // but find a row with a lower address, so they add nothing.
    bool first_of_group = true;
    std::string group;
    for (const Option* other : options) {
      if (other->group != o->group) continue;
      if (other < o) first_of_group = false;
      group += (group.empty() ? "[" : " | ") + SynopsisTerm(*other, true);
    }
    if (first_of_group) items.push_back(group + "]");
  }
  const Operands& operands = c ? c->operands : table.operands;
  if (!operands.synopsis.empty()) {
    const OperandRule rule = RuleOf(operands.synopsis);
    // Only operands of which at least one is needed and many may come get the "[--]": "FILE..."
    // becomes "[--] FILE...", while "[REPORT...]" stays as it is.
    items.push_back((rule.many && !rule.optional ? "[--] " : "") + std::string(operands.synopsis));
  }
  if (c == nullptr || c->actions.empty()) return Wrapped(lead + " ", items);

  // Each action with what it takes on a line of its own; those that take
  // nothing share one.
  std::string text, bare;
  // One blank less than lead, because "| " adds two: the actions then start in the same column as
  // after lead and its blank.
  const std::string indent(lead.size() - 1, ' ');
  for (const Action& action : c->actions) {
    std::vector<std::string> its = items;
    its.insert(its.begin(), std::string(action.name));
    if (!action.operands.synopsis.empty()) its.push_back(std::string(action.operands.synopsis));
    for (const Option* o : options) {
      if (TakesAction(o->action, action.name)) its.push_back(SynopsisItem(*o));
    }
    // Only the name is left, so the action takes neither options nor operands and waits for the
    // shared last line. An option common to all actions would give each a line of its own.
    if (its.size() == 1) {
      bare += (bare.empty() ? "" : " | ") + its.front();
      continue;
    }
    text += Wrapped(text.empty() ? lead + " " : indent + "| ", its);
  }
  if (!bare.empty()) text += (text.empty() ? lead + " " : indent + "| ") + bare + "\n";
  return text;
}

// Scans first and stores the options as they come, then picks the action, checks and stores the
// operands, and last applies the rules between options. Returns an empty string on success. After
// an error line may be partly filled and must not be used. line has no type here: it must point to
// the struct the table's fields were made for.
std::string ParseInto(const ProgramTable& table, CommandSet command,
                      const std::vector<std::string>& args, std::size_t first, void* line) {
  const Command* c = CommandOf(table, command);
  const std::string name = c ? std::string(c->name) : std::string();
  const std::vector<const Option*> options = OptionsOf(table, command);

  // The options given, each with its value (empty for one that takes none).
  std::vector<const Option*> given;
  std::vector<std::string> values;
  std::vector<std::string> operands;
  std::string error;
  bool ended = false;
  const auto on_option = [&](const Option& o, const char* value) {
    // An option such as --help wins over what follows it and over the rules below: the scan ends
    // and the result is success, even with a required operand missing. An error found before it is
    // still reported.
    if (o.ends_scan) {
      o.field.store(line, value);
      ended = true;
      return false;
    }
    // given and values grow together, so values[i] belongs to given[i]; the checks at the end rely
    // on that.
    given.push_back(&o);
    values.emplace_back(value != nullptr ? value : "");
    // The action typed is not known yet, so the message takes it from the option's row, and only
    // when the row names exactly one.
    const std::string where = o.action.empty() || o.action.find(' ') != std::string_view::npos
                                  ? name
                                  : name + " " + std::string(o.action);
    const std::string term = "--" + std::string(o.name);
    // Catches an empty value, as in "--name=", before store sees it. Any text store returns is a
    // refusal that follows the option's name, such as AssignNumber's "is a number from 1 to 9".
    if (!o.needs.empty() && value != nullptr && *value == '\0') {
      error = Prefixed(where, term + " needs " + std::string(o.needs));
    } else if (const std::string refused = o.field.store(line, value); !refused.empty()) {
      error = Prefixed(where, term + " " + refused);
    }
    return error.empty();
  };
  // Operands are only collected here: which rule and which field they belong to depends on the
  // action, known after the scan.
  const auto on_operand = [&](const std::string& value) {
    operands.push_back(value);
    return true;
  };
  const ScanResult scan = ScanOptions(table, command, args, first, false, on_option, on_operand);
  if (!scan.error.empty()) return Prefixed(name, scan.error);
  if (ended || !error.empty()) return error;

  // The operands: the action first, where the command has actions.
  std::span<const std::string> rest = operands;
  const Operands* rule_of = c ? &c->operands : &table.operands;
  std::string where = name;
  std::string_view action;
  if (c && !c->actions.empty()) {
    const Action* chosen = nullptr;
    for (const Action& a : c->actions) {
      if (!rest.empty() && rest.front() == a.name) chosen = &a;
    }
    // No operand at all and an unknown first word get the same message, which lists the actions.
    if (chosen == nullptr) {
      return Prefixed(name, "an action is required (" + NamesOr(c->actions) + ")");
    }
    chosen->field.store(line, nullptr);
    action = chosen->name;
    where += " " + std::string(action);
    // From here the action's own operand rule holds instead of the command's, and its name no
    // longer counts as an operand.
    rule_of = &chosen->operands;
    rest = rest.subspan(1);
  }
  const OperandRule rule = RuleOf(rule_of->synopsis);
  if (rest.size() < rule.least) {
    return Prefixed(where, (rule.many ? "a " : "one ") + std::string(rule.word) + " is required");
  }
  // rest[rule.most] is the first operand too many: with "[REPORT]" and two names it is the second.
  // For a rule with dots most is the largest size_t, so this test does not hold.
  if (rest.size() > rule.most) {
    return Prefixed(name,
                    "unexpected operand '" + rest[rule.most] + "'" +
                        (rule.optional ? ": one " + std::string(rule.word) + " at most" : ""));
  }
  for (const std::string& operand : rest) rule_of->field.store(line, operand.c_str());

  // The table's rules.
  for (const Option* a : given) {
    for (const Option* b : given) {
      // Comparing addresses takes each pair once and names it in table order, whichever was typed
      // first. An option given twice has one address and does not clash with itself.
      if (a < b && a->group != 0 && a->group == b->group) {
        return Prefixed(name, "--" + std::string(a->name) + " and --" + std::string(b->name) +
                                  " exclude each other");
      }
    }
    if (!a->action.empty() && !TakesAction(a->action, action)) {
      return Prefixed(name, "--" + std::string(a->name) + " is for " + ActionsOr(a->action));
    }
  }
  // Goes through all the command's options, since a missing one is not in given. One bound to
  // actions is asked for only with one of those.
  for (const Option* o : options) {
    const bool asked = o->required && (o->action.empty() || TakesAction(o->action, action));
    if (asked && std::find(given.begin(), given.end(), o) == given.end()) {
      return Prefixed(where, "--" + std::string(o->name) + " is required");
    }
  }
  for (const Option* o : given) {
    const Conflict& conflict = o->conflict;
    if (conflict.said.empty()) continue;
    // A conflict without a name in with is one with the operands, as for --pick and a REPORT; the
    // action's name is no longer in rest. With a name, the clash needs that option among those
    // given and, if value is set, with exactly that value.
    bool clash = conflict.with.empty() && !rest.empty();
    for (std::size_t i = 0; i < given.size() && !conflict.with.empty(); ++i) {
      clash = clash || (given[i]->name == conflict.with &&
                        (conflict.value.empty() || values[i] == conflict.value));
    }
    if (clash)
      return Prefixed(name, "--" + std::string(o->name) + " " + std::string(conflict.said));
  }
  // Each value given is checked, also for an option that was repeated. The value is already stored
  // by now, so only the returned text tells the caller that it was refused.
  for (std::size_t i = 0; i < given.size(); ++i) {
    const std::string_view words = given[i]->values;
    if (!words.empty() && !IsOneOf(values[i], words))
      return Prefixed(name, "--" + std::string(given[i]->name) + " is " + WordsOr(words));
  }
  return {};
}

namespace {

// "--language= --help -h ...": what the shell offers for an option word.
std::string OptionWords(const std::vector<const Option*>& options) {
  std::string words;
  for (const Option* o : options) {
    if (!words.empty()) words += ' ';
    // The "=" is what the script's *= test looks for, so that the shell adds no blank between the
    // option and its value.
    words.append("--").append(o->name).append(o->takes_value() ? "=" : "");
    if (o->letter != 0) words.append(" -").append(1, o->letter);
  }
  return words;
}

// The case arms that complete the value after each option of options that takes one.
std::string ValueArms(const std::vector<const Option*>& options, const std::string& indent) {
  std::string arms;
  // Each arm matches the word before the cursor and returns, so after an option that takes a value
  // neither options nor operands are offered, even when nothing is known about the value.
  for (const Option* o : options) {
    if (!o->takes_value()) continue;
    arms += indent;
    if (o->letter != 0) arms.append("-").append(1, o->letter).append(" | ");
    arms.append("--").append(o->name).append(")\n");
    if (o->completion.files) arms += indent + "    _filedir\n";
    // The values the parser accepts go before the completion's own words. They land between single
    // quotes in the script, so none may hold one.
    const std::string_view words = o->values.empty() ? o->completion.words : o->values;
    if (!words.empty()) {
      arms.append(indent)
          .append("    COMPREPLY+=($(compgen -W '")
          .append(words)
          .append("' -- \"$cur\"))\n");
    }
    arms += indent + "    return\n" + indent + "    ;;\n";
  }
  return arms;
}

}  // namespace

std::string BashCompletion(const ProgramTable& table) {
  std::string function = "_";
  // The dash becomes an underscore: frostmark-cli gives the function _frostmark_cli.
  for (const char c : table.program) function += c == '-' ? '_' : c;
  std::string commands, command_words;
  for (const Command& c : table.commands) {
    commands.append(commands.empty() ? "" : " ").append(c.name);
    // A command that takes a command's name is offered as a command, but not as its own operand.
    if (!c.command_operand) command_words.append(command_words.empty() ? "" : " ").append(c.name);
  }
  // Operands are files except another command's name or an action's.
  const auto file_operands = [](const Command& c) {
    bool files = !c.operands.synopsis.empty();
    for (const Action& action : c.actions) files = files || !action.operands.synopsis.empty();
    return files && !c.command_operand;
  };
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
  // The index is needed for CommandBit, which ties a command to its options by its place in the
  // table.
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
    // These variables are read after the script's esac, so this arm must run to its end for
    // options and files to be offered.
    script += "            options='" + OptionWords(options) + "'" +
              (file_operands(c) ? " files=1" : "") + "\n";
    if (!c.actions.empty()) {
      std::string actions;
      for (const Action& action : c.actions) {
        actions.append(actions.empty() ? "" : " ").append(action.name);
      }
      // Actions are offered only for the word right after the command, and not when it starts with
      // a dash; then the options below are.
      script +=
          "            if ((cword == command_at + 1)) && [[ $cur != -* ]]; then\n"
          "                COMPREPLY=($(compgen -W '" +
          actions + "' -- \"$cur\"))\n                return\n            fi\n";
    }
    const std::string arms = ValueArms(options, "                    ");
    if (!arms.empty()) {
      // The block is left out when no option takes a value. After a "--" the script skips it, as
      // the word before is then an operand. The $split line ends the completion of "--name=value"
      // when no arm matched, so the value is not completed as an operand.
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
