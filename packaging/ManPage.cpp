// Writes a manual page (roff, section 1) of one of the programs to stdout:
//
//   frostmark-manpage PROGRAM DATE PREFIX
//
// PROGRAM is frostmark, frostmark-cli or frostmark-demo; DATE (YYYY-MM-DD) goes
// in the title line; PREFIX is where the package installs, for the FILES section.
// Synopsis, description, options and exit status come from the pieces the
// program's own --help and --version texts are made of (the options straight
// from its options table), so that the page and the program never disagree;
// the sections that only a manual has follow them, written in the help's shape.
//
// That shape is what the prose relies on: "Usage:" and its indented synopsis
// lines, an unindented description, then sections whose title ends in ":" and
// whose items are "  TERM  description" (or "  TERM" alone) with continuation
// lines indented further; an unindented line in a section is a paragraph of
// its own.
#include <iostream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "cli/Usage.h"
#include "cmdline/GuiUsage.h"

namespace {

// Roff-safe text: backslashes and hyphens escaped, no control character at the
// start of a line.
std::string Escape(std::string_view text) {
  std::string out;
  for (const char c : text) {
    if (c == '\\') {
      out += "\\e";
    } else if (c == '-') {
      out += "\\-";
    } else {
      out += c;
    }
  }
  if (!out.empty() && (out[0] == '.' || out[0] == '\'')) out.insert(0, "\\&");
  return out;
}

std::string Trim(std::string_view text) {
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  return std::string(text.substr(first, text.find_last_not_of(' ') - first + 1));
}

std::string Upper(std::string text) {
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return text;
}

// Help-shaped text as roff: "Usage:" becomes SYNOPSIS and the text after it
// DESCRIPTION; every other "Title:" a section of that name.
void WriteSections(std::ostream& out, const std::string& text) {
  enum class Where { kStart, kSynopsis, kDescription, kItems } where = Where::kStart;
  bool paragraph_ended = false;  // a blank line or an item before the next paragraph
  std::istringstream lines{text};
  std::string line;
  while (std::getline(lines, line)) {
    const std::size_t indent = line.find_first_not_of(' ');
    if (indent == std::string::npos) {
      if (where == Where::kSynopsis) {
        out << ".fi\n.SH DESCRIPTION\n";
        where = Where::kDescription;
      } else {
        paragraph_ended = true;
      }
      continue;
    }
    if (indent == 0 && line.back() == ':') {
      const std::string title = line.substr(0, line.size() - 1);
      if (where == Where::kSynopsis) out << ".fi\n";
      if (title == "Usage") {
        out << ".SH SYNOPSIS\n.nf\n";
        where = Where::kSynopsis;
      } else {
        out << ".SH " << Escape(Upper(title)) << '\n';
        where = Where::kItems;
      }
      paragraph_ended = false;
      continue;
    }
    if (where == Where::kSynopsis) {
      out << Escape(Trim(line)) << '\n';
    } else if (where == Where::kItems && indent == 2) {
      // "  TERM  description": the term ends at the first run of two spaces.
      const std::size_t gap = line.find("  ", indent);
      out << ".TP\n.B " << Escape(Trim(line.substr(indent, gap - indent))) << '\n';
      if (gap != std::string::npos) out << Escape(Trim(line.substr(gap))) << '\n';
      paragraph_ended = true;
    } else {
      if (indent == 0 && paragraph_ended) out << ".PP\n";
      if (indent == 0) paragraph_ended = false;
      out << Escape(Trim(line)) << '\n';
    }
  }
  if (where == Where::kSynopsis) out << ".fi\n";
}

std::string Environment() {
  return R"(Environment:
  TZ  The time zone in which local times are shown.
  LC_ALL, LC_NUMERIC, LC_TIME, LANG
      The decimal separator and the short date format of the report.
  LANGUAGE, LC_ALL, LC_MESSAGES, LANG
      The language of the messages and of the report's texts when --language
      is not given: the first entry of LANGUAGE that names Russian or English
      (passed over when the locale is C or POSIX), else the first of the
      others that is set. Russian gives Russian, anything else English.
)";
}

std::string Files(const std::string& prefix) {
  return R"(
Files:
  )" + prefix +
         R"(/lib/udev/rules.d/70-frostmark.rules
      Lets the user logged in at the seat, and the members of the plugdev
      group from any session, open the indicator, so that the programs need
      no root.
  )" + prefix +
         R"(/share/applications/frostmark.desktop
      The menu entry of frostmark.
  )" + prefix +
         R"(/share/kio/servicemenus/frostmark-validate.desktop
  )" + prefix +
         R"(/share/nemo/actions/frostmark-validate.nemo_action
      "Validate Frostmark-MU Report" in the context menu of a PDF file in
      KDE's file managers and in Nemo. Installing them never makes frostmark
      the program that opens PDF files.
)";
}

// The OPTIONS section: each option of the table as a tagged paragraph, a
// group's title as a paragraph of its own.
void WriteOptions(std::ostream& out, const std::vector<fm::cmdline::OptionGroup>& groups) {
  out << ".SH OPTIONS\n";
  for (const fm::cmdline::OptionGroup& group : groups) {
    if (!group.title.empty()) out << ".PP\n" << Escape(group.title) << '\n';
    for (const fm::cmdline::Option* option : group.options) {
      out << ".TP\n.B " << Escape(fm::cmdline::OptionTerm(*option)) << '\n';
      std::istringstream lines{std::string(option->help)};
      for (std::string line; std::getline(lines, line);) out << Escape(line) << '\n';
    }
  }
}

struct Page {
  std::string summary;  // the NAME line after the program's name
  fm::cmdline::HelpText help;
  std::string version;  // the --version text
  std::string more;     // the sections only the manual has
};

bool MakePage(const std::string& program, const std::string& prefix, Page& page) {
  if (program == "frostmark-cli") {
    page = {"Frostmark\\-MU report utility without a display", fm::cli::UsageHelp(),
            fm::cli::VersionText(), Environment() + Files(prefix) + R"(
Examples:
  frostmark-cli report --output cold-room.pdf
      Read the indicator that is plugged in and save its report as
      cold-room.pdf.
  frostmark-cli validate *.pdf
      Check every report in the current folder.
  frostmark-cli report --simulate builtin
      Try the program without an indicator: the report of the built-in
      simulated one, saved in the current folder.
  TZ=UTC frostmark-cli dump --json
      Print what the indicator holds as JSON, with local times in UTC.

See also:
frostmark(1), frostmark-demo(1), gio(1), udev(7)
)"};
  } else if (program == "frostmark") {
    page = {"read a Frostmark\\-MU temperature indicator into a sealed PDF report, or check one",
            fm::GuiHelp(), fm::GuiVersionText(program), Environment() + Files(prefix) + R"(
Examples:
  frostmark
      Read the indicator that is plugged in and save its report.
  frostmark report.pdf
      Check report.pdf and show whether it is valid.

See also:
frostmark-cli(1), frostmark-demo(1), udev(7)
)"};
  } else if (program == "frostmark-demo") {
    page = {"the Frostmark\\-MU report utility on a simulated indicator", fm::DemoHelp(),
            fm::GuiVersionText(program), Environment() + R"(
Examples:
  frostmark-demo --language ru
      Make a report of the simulated indicator in Russian.

See also:
frostmark(1), frostmark-cli(1)
)"};
  } else {
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::cerr << "usage: frostmark-manpage frostmark|frostmark-cli|frostmark-demo DATE PREFIX\n";
    return 64;
  }
  const std::string program = argv[1];
  Page page;
  if (!MakePage(program, argv[3], page)) {
    std::cerr << "frostmark-manpage: no manual page for \"" << program << "\"\n";
    return 64;
  }
  const std::string version = Trim(page.version.substr(0, page.version.find('\n')));
  std::ostream& out = std::cout;
  out << ".TH " << Escape(Upper(program)) << " 1 " << argv[2] << " \"" << Escape(version)
      << "\" \"User Commands\"\n"
      << ".SH NAME\n"
      << Escape(program) << " \\- " << page.summary << '\n';
  WriteSections(out, page.help.head);
  WriteOptions(out, page.help.options);
  WriteSections(out, page.help.tail);
  WriteSections(out, page.more);
  return out.good() ? 0 : 1;
}
