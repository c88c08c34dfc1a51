// Writes a manual page (roff, section 1) of one of the programs to stdout, or
// its section of the HTML manual the Windows installers install:
//
//   frostmark-manpage PROGRAM DATE PREFIX
//   frostmark-manpage --html PROGRAM [ru]
//
// PROGRAM is frostmark, frostmark-cli or frostmark-demo; DATE (YYYY-MM-DD) goes
// in the title line; PREFIX is where the package installs, for the FILES section;
// "ru" writes the HTML section in Russian (po/ru/reference.po), with a
// line on stderr for each text that has no Russian yet (left in English).
// "frostmark-manpage --synopsis" prints the three programs' synopsis lines, and
// "--exit-status" frostmark-cli's exit statuses: the blocks the developer
// guide shows.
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
#include <algorithm>
#include <iostream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "cli/Usage.h"
#include "cmdline/GuiUsage.h"
#include "packaging/ReferenceRu.h"
#include "platform/DataFolders.h"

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

// How a page is marked up: roff for the manual pages, HTML for the manual that
// the Windows installers put beside the programs. Each escapes its own text.
class Markup {
 public:
  virtual ~Markup() = default;
  virtual void Section(const std::string& title) = 0;
  virtual void SynopsisBegin() = 0;
  virtual void SynopsisLine(const std::string& line) = 0;
  virtual void SynopsisEnd() = 0;
  virtual void Term(const std::string& term) = 0;  // an item; Text after it describes it
  virtual void Paragraph() = 0;                    // the next Text starts a paragraph
  virtual void Text(const std::string& line) = 0;
};

class Roff final : public Markup {
 public:
  explicit Roff(std::ostream& out) : out_(out) {}
  void Section(const std::string& title) override {
    out_ << ".SH " << Escape(Upper(title)) << '\n';
  }
  void SynopsisBegin() override { out_ << ".SH SYNOPSIS\n.nf\n"; }
  void SynopsisLine(const std::string& line) override { out_ << Escape(Trim(line)) << '\n'; }
  void SynopsisEnd() override { out_ << ".fi\n"; }
  void Term(const std::string& term) override { out_ << ".TP\n.B " << Escape(term) << '\n'; }
  void Paragraph() override { out_ << ".PP\n"; }
  void Text(const std::string& line) override { out_ << Escape(line) << '\n'; }

 private:
  std::ostream& out_;
};

std::string HtmlEscape(std::string_view text) {
  std::string out;
  for (const char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

// The texts of the manual in one language: English as written, or each text
// (its lines joined) in Russian, noting those that have no Russian yet.
class Language {
 public:
  explicit Language(bool russian) : russian_(russian) {}
  ~Language() {
    for (const std::string& text : missing_)
      std::cerr << "frostmark-manpage: no Russian text for: " << text << '\n';
  }
  bool Russian() const { return russian_; }
  std::string Of(const std::string& english) {
    if (!russian_) return english;
    if (const char* text = fm::RussianReferenceText(english)) return text;
    missing_.push_back(english);
    return english;
  }

 private:
  bool russian_;
  std::vector<std::string> missing_;
};

// Sections as <h3>, items as a definition list, the synopsis preformatted.
// Each text is written whole when its paragraph or item ends.
class Html final : public Markup {
 public:
  Html(std::ostream& out, Language& language) : out_(out), language_(language) {}
  ~Html() override { Close(); }
  void Section(const std::string& title) override {
    Close();
    out_ << "<h3>" << HtmlEscape(language_.Of(title)) << "</h3>\n";
  }
  void SynopsisBegin() override {
    Section("Synopsis");
    out_ << "<pre>";
  }
  void SynopsisLine(const std::string& line) override {
    out_ << HtmlEscape(line.substr(std::min<std::size_t>(2, line.size()))) << '\n';
  }
  void SynopsisEnd() override { out_ << "</pre>\n"; }
  void Term(const std::string& term) override {
    if (open_ == Open::kParagraph) Close();
    if (open_ == Open::kItem) {
      WriteText();
      out_ << "</dd>\n";
    }
    if (open_ == Open::kNone) out_ << "<dl>\n";
    out_ << "<dt><code>" << HtmlEscape(term) << "</code></dt><dd>";
    open_ = Open::kItem;
  }
  void Paragraph() override { Close(); }
  void Text(const std::string& line) override {
    if (open_ == Open::kNone) {
      out_ << "<p>";
      open_ = Open::kParagraph;
    }
    lines_.push_back(line);
  }

 private:
  // English keeps the help's lines; a translation is one line.
  void WriteText() {
    if (lines_.empty()) return;
    std::string text;
    for (const std::string& line : lines_) text += (text.empty() ? "" : " ") + line;
    if (language_.Russian()) {
      out_ << HtmlEscape(language_.Of(text)) << '\n';
    } else {
      for (const std::string& line : lines_) out_ << HtmlEscape(line) << '\n';
    }
    lines_.clear();
  }
  void Close() {
    WriteText();
    if (open_ == Open::kParagraph) out_ << "</p>\n";
    if (open_ == Open::kItem) out_ << "</dd>\n</dl>\n";
    open_ = Open::kNone;
  }
  enum class Open { kNone, kParagraph, kItem };
  std::ostream& out_;
  Language& language_;
  Open open_ = Open::kNone;
  std::vector<std::string> lines_;  // of the open paragraph or item
};

// Help-shaped text marked up: "Usage:" becomes the synopsis and the text after
// it the description; every other "Title:" a section of that name.
void WriteSections(Markup& out, const std::string& text) {
  enum class Where { kStart, kSynopsis, kDescription, kItems } where = Where::kStart;
  bool paragraph_ended = false;  // a blank line or an item before the next paragraph
  std::istringstream lines{text};
  std::string line;
  while (std::getline(lines, line)) {
    const std::size_t indent = line.find_first_not_of(' ');
    if (indent == std::string::npos) {
      if (where == Where::kSynopsis) {
        out.SynopsisEnd();
        out.Section("Description");
        where = Where::kDescription;
      } else {
        paragraph_ended = true;
      }
      continue;
    }
    if (indent == 0 && line.back() == ':') {
      const std::string title = line.substr(0, line.size() - 1);
      if (where == Where::kSynopsis) out.SynopsisEnd();
      if (title == "Usage") {
        out.SynopsisBegin();
        where = Where::kSynopsis;
      } else {
        out.Section(title);
        where = Where::kItems;
      }
      paragraph_ended = false;
      continue;
    }
    if (where == Where::kSynopsis) {
      out.SynopsisLine(line);
    } else if (where == Where::kItems && indent == 2) {
      // "  TERM  description": the term ends at the first run of two spaces.
      const std::size_t gap = line.find("  ", indent);
      out.Term(Trim(line.substr(indent, gap - indent)));
      if (gap != std::string::npos) out.Text(Trim(line.substr(gap)));
      paragraph_ended = true;
    } else {
      if (indent == 0 && paragraph_ended) out.Paragraph();
      if (indent == 0) paragraph_ended = false;
      out.Text(Trim(line));
    }
  }
  if (where == Where::kSynopsis) out.SynopsisEnd();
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

// The last paragraph of "See also": the manual installed beside the pages, the
// user guide that walks through set-up, signing and trust (packaging/CMakeLists.txt).
std::string UserGuide(const std::string& prefix) {
  // The path an item of its own, so that no line break or hyphen splits it.
  return "\nThe user guide, the long form of these pages, is installed as\n  " + prefix +
         "/share/doc/frostmark-cli/manual.html\n";
}

// The options section: each option of the table as an item, a group's title
// as a paragraph of its own.
void WriteOptions(Markup& out, const std::vector<fm::cmdline::OptionGroup>& groups) {
  out.Section("Options");
  for (const fm::cmdline::OptionGroup& group : groups) {
    if (!group.title.empty()) {
      out.Paragraph();
      out.Text(group.title);
    }
    for (const fm::cmdline::Option* option : group.options) {
      out.Term(fm::cmdline::OptionTerm(*option));
      std::istringstream lines{fm::cmdline::OptionHelpText(*option)};
      for (std::string line; std::getline(lines, line);) out.Text(line);
    }
  }
}

// The Windows manual's section that stands for Environment; its folders are
// the Folders section of the help.
std::string WindowsEnvironment() {
  return R"(Environment:
  TZ  The time zone in which local times are shown, when set; else Windows'
      time zone.
  LANGUAGE, LC_ALL, LC_MESSAGES, LANG
      The language of the messages and of the report's texts when --language
      is not given, as on Linux; without them Windows' display language.
      Russian gives Russian, anything else English. Dates and numbers follow
      the regional settings of Windows.
)";
}

struct Page {
  std::string summary;  // the NAME line after the program's name
  fm::cmdline::HelpText help;
  std::string version;   // the --version text
  std::string examples;  // an "Examples:" section
  std::string see_also;  // the manual pages' "See also:" section
  bool files = true;     // whether the Files section applies
  // Whether the page adds the Folders section that the --help of frostmark-cli has.
  bool folders = false;
};

bool MakePage(const std::string& program, Page& page) {
  if (program == "frostmark-cli") {
    page = {"Frostmark-MU report utility without a display", fm::cli::UsageHelp(),
            fm::cli::VersionText(), R"(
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
)",
            R"(
See also:
frostmark(1), frostmark-demo(1), gio(1), udev(7)
)"};
  } else if (program == "frostmark") {
    page = {"read a Frostmark-MU temperature indicator into a sealed PDF report, or check one",
            fm::GuiHelp(),
            fm::GuiVersionText(program),
            R"(
Examples:
  frostmark
      Read the indicator that is plugged in and save its report.
  frostmark report.pdf
      Check report.pdf and show whether it is valid.
)",
            R"(
See also:
frostmark-cli(1), frostmark-demo(1), udev(7)
)",
            true,
            true};
  } else if (program == "frostmark-demo") {
    page = {"the Frostmark-MU report utility on a simulated indicator",
            fm::DemoHelp(),
            fm::GuiVersionText(program),
            R"(
Examples:
  frostmark-demo --language ru
      Make a report of the simulated indicator in Russian.
)",
            R"(
See also:
frostmark(1), frostmark-cli(1)
)",
            false};
  } else {
    return false;
  }
  return true;
}

void WriteBody(Markup& out, const Page& page, const std::string& sections) {
  WriteSections(out, page.help.head);
  WriteOptions(out, page.help.options);
  WriteSections(out, page.help.tail);
  WriteSections(out, sections);
}

// The synopsis lines of a help text: those after "Usage:", without their indent.
std::string SynopsisOf(const fm::cmdline::HelpText& help) {
  std::istringstream lines{help.head};
  std::string synopsis;
  std::string line;
  std::getline(lines, line);  // "Usage:"
  while (std::getline(lines, line) && !line.empty()) synopsis += line.substr(2) + '\n';
  return synopsis;
}

// The items of the section of text under the line title ("Exit status:"), up
// to an empty line, without their indent (as SynopsisOf gives the synopsis).
std::string SectionItems(const std::string& text, const std::string& title) {
  const std::size_t at = text.find("\n" + title + "\n");
  if (at == std::string::npos) return {};
  std::istringstream lines{text.substr(at + title.size() + 2)};
  std::string items;
  for (std::string line; std::getline(lines, line) && !line.empty();)
    items += line.substr(std::min<std::size_t>(2, line.size())) + '\n';
  return items;
}

}  // namespace

int main(int argc, char** argv) {
  // The developer guide's copies, checked against these by the test readme.blocks.
  if (argc == 2 && std::string_view(argv[1]) == "--synopsis") {
    std::cout << SynopsisOf(fm::GuiHelp()) << SynopsisOf(fm::DemoHelp())
              << SynopsisOf(fm::cli::UsageHelp());
    return std::cout.good() ? 0 : 1;
  }
  if (argc == 2 && std::string_view(argv[1]) == "--exit-status") {
    std::cout << SectionItems(fm::cli::UsageHelp().tail, "Exit status:");
    return std::cout.good() ? 0 : 1;
  }
  const bool html = argc >= 3 && std::string_view(argv[1]) == "--html";
  const bool russian = html && argc == 4 && std::string_view(argv[3]) == "ru";
  if (html ? !(argc == 3 || russian) : argc != 4) {
    std::cerr << "usage: frostmark-manpage frostmark|frostmark-cli|frostmark-demo DATE PREFIX\n"
                 "       frostmark-manpage --html frostmark|frostmark-cli|frostmark-demo [ru]\n"
                 "       frostmark-manpage --synopsis | --exit-status\n";
    return 64;
  }
  const std::string program = argv[html ? 2 : 1];
  Page page;
  if (!MakePage(program, page)) {
    std::cerr << "frostmark-manpage: no manual page for \"" << program << "\"\n";
    return 64;
  }
  const std::string version = Trim(page.version.substr(0, page.version.find('\n')));
  std::ostream& out = std::cout;
  if (html) {
    // A section of the Windows manual, with that system's files and settings.
    Language language(russian);
    out << "<section id=\"" << HtmlEscape(program) << "\">\n<h2>" << HtmlEscape(program)
        << " \xE2\x80\x94 " << HtmlEscape(language.Of(page.summary))
        << "</h2>\n<p class=\"version\">" << HtmlEscape(version) << "</p>\n";
    {
      Html markup(out, language);
      WriteBody(markup, page,
                WindowsEnvironment() + (page.folders ? fm::DataFoldersHelp() : std::string()) +
                    page.examples);
    }
    out << "</section>\n";
  } else {
    out << ".TH " << Escape(Upper(program)) << " 1 " << argv[2] << " \"" << Escape(version)
        << "\" \"User Commands\"\n"
        << ".SH NAME\n"
        << Escape(program) << " \\- " << Escape(page.summary) << '\n';
    Roff markup(out);
    WriteBody(markup, page,
              Environment() + (page.folders ? fm::DataFoldersHelp() : std::string()) +
                  (page.files ? Files(argv[3]) : std::string()) + page.examples + page.see_also +
                  UserGuide(argv[3]));
  }
  return out.good() ? 0 : 1;
}
