// Escaping text from outside for terminal and text output.
#include <gtest/gtest.h>

#include "platform/EscapeControl.h"

namespace fm {
namespace {

// Checks the escaping of outside text through a table of inputs and expected outputs, then a
// Windows path under both backslash modes. Line breaks, terminal controls, invisible or
// direction-changing characters and malformed UTF-8 come out as visible backslash escapes: a C
// letter where the table shows one, else three octal digits for each byte. The fixed width keeps
// digits that follow, as in "31m", apart from the escape. Ordinary text, Cyrillic and emoji among
// it, passes unchanged.
TEST(EscapeControl, NothingFromOutsideCanAddALineOrReachTheTerminal) {
  const struct {
    const char* what;
    std::string in;
    std::string out;
  } cases[] = {
      {"plain", "report ab1c-07.pdf", "report ab1c-07.pdf"},
      {"Cyrillic and a snowman", "отчёт ☃.pdf", "отчёт ☃.pdf"},
      {"a forged line", "x.pdf\nx.pdf: Validation successfull!",
       "x.pdf\\nx.pdf: Validation successfull!"},
      {"a carriage return over the line", "bad\rgood", "bad\\rgood"},
      {"named escapes", "\a\b\t\v\f", "\\a\\b\\t\\v\\f"},
      {"a backslash stays readable", "a\\nb", "a\\\\nb"},
      {"an escape sequence", "\x1b[2J\x1b]0;title\x07", "\\033[2J\\033]0;title\\a"},
      {"a zero byte and DEL", std::string("a\0b\x7f", 4), "a\\000b\\177"},
      {"a C1 control as UTF-8 (CSI)",
       "\xc2\x9b"
       "31m",
       "\\302\\23331m"},
      {"the first character past C1", "\xc2\xa0", "\xc2\xa0"},
      {"a lone C1 byte",
       "\x9b"
       "31m",
       "\\23331m"},
      {"a cut sequence", "\xd0", "\\320"},
      {"an overlong slash", "\xc0\xaf", "\\300\\257"},
      {"a surrogate", "\xed\xa0\x80", "\\355\\240\\200"},
      {"past U+10FFFF", "\xf4\x90\x80\x80", "\\364\\220\\200\\200"},
      {"four bytes", "\xf0\x9f\x98\x80", "\xf0\x9f\x98\x80"},
      {"a right-to-left override hides the extension", "report\u202Efdp.exe",
       "report\\342\\200\\256fdp.exe"},
      {"an isolate and a mark", "a\u2067b\u200Fc", "a\\342\\201\\247b\\342\\200\\217c"},
      {"line and paragraph separators", "a\u2028b\u2029c", "a\\342\\200\\250b\\342\\200\\251c"},
      {"zero width, soft hyphen, byte order mark", "\u200B\u00AD\uFEFF",
       "\\342\\200\\213\\302\\255\\357\\273\\277"},
      {"a tag character", "\U000E0041", "\\363\\240\\201\\201"},
      {"the neighbours stay", "\u2010\u2030\u2065", "\u2010\u2030\u2065"},
      {"empty", "", ""},
  };
  // Doubling tells typed text from an escape: a backslash and an n give two backslashes and n, a
  // real newline gives one backslash and n.
  for (const auto& c : cases) EXPECT_EQ(EscapeControl(c.in, Backslash::kDoubled), c.out) << c.what;
}

// On Windows a backslash separates folders: a path is shown as the system
// writes it, and what could add a line or reach the terminal is still escaped.
TEST(EscapeControl, AWindowsPathKeepsItsSeparators) {
  EXPECT_EQ(EscapeControl("C:\\Reports\\a.pdf", Backslash::kSeparator), "C:\\Reports\\a.pdf");
  // The separators stay single, while U+202E, the bytes E2 80 AE, becomes \342\200\256.
  EXPECT_EQ(EscapeControl("C:\\Reports\\a\nb\u202e.pdf", Backslash::kSeparator),
            "C:\\Reports\\a\\nb\\342\\200\\256.pdf");
  // The mode argument decides, not the platform: the same path now has both separators doubled.
  EXPECT_EQ(EscapeControl("C:\\Reports\\a.pdf", Backslash::kDoubled), "C:\\\\Reports\\\\a.pdf");
}

}  // namespace
}  // namespace fm
