// Writes the manual page of frostmark-cli (roff, section 1) to stdout, made from
// the program's own --help and --version texts so that the two never disagree.
//
// The help text's shape is what this relies on: "Usage:" and its indented
// synopsis lines, an unindented description, then sections whose title ends in
// ":" and whose items are "  TERM  description" with continuation lines
// indented further.
#include <iostream>
#include <sstream>
#include <string>
#include <string_view>

#include "cli/Usage.h"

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

}  // namespace

int main() {
  const std::string version_text = fm::cli::VersionText();  // "frostmark-cli 1.0.129\n"
  const std::string version = Trim(version_text.substr(0, version_text.find('\n')));
  std::ostream& out = std::cout;
  out << ".TH FROSTMARK\\-CLI 1 \"\" \"" << Escape(version) << "\" \"User Commands\"\n"
      << ".SH NAME\nfrostmark\\-cli \\- Frostmark\\-MU report utility without a display\n";

  enum class Where { kStart, kSynopsis, kDescription, kItems } where = Where::kStart;
  bool paragraph_ended = false;  // a blank line in the description, not yet written
  std::istringstream help{std::string(fm::cli::UsageText())};
  std::string line;
  while (std::getline(help, line)) {
    const std::size_t indent = line.find_first_not_of(' ');
    if (indent == std::string::npos) {
      if (where == Where::kSynopsis) {
        out << ".fi\n.SH DESCRIPTION\n";
        where = Where::kDescription;
      } else if (where == Where::kDescription) {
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
      continue;
    }
    if (where == Where::kSynopsis) {
      out << Escape(Trim(line)) << '\n';
    } else if (where == Where::kItems && indent == 2) {
      // "  TERM  description": the term ends at the first run of two spaces.
      const std::size_t gap = line.find("  ", indent);
      out << ".TP\n.B " << Escape(Trim(line.substr(indent, gap - indent))) << '\n';
      if (gap != std::string::npos) out << Escape(Trim(line.substr(gap))) << '\n';
    } else {
      if (where == Where::kDescription && paragraph_ended) out << ".PP\n";
      paragraph_ended = false;
      out << Escape(Trim(line)) << '\n';
    }
  }
  if (where == Where::kSynopsis) out << ".fi\n";
  return out.good() ? 0 : 1;
}
