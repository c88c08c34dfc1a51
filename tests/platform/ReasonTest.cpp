// Reasons worded in the reader's language: nested reasons and values in
// either language, and the reason table itself, every entry of which a person
// may read in both.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "platform/Reason.h"
#include "resources/Languages.h"
#include "resources/ReasonTexts.h"

namespace fm {
namespace {

TEST(Reason, IsWordedInTheReadersLanguageWithItsValuesAsTheyAre) {
  const Reason object = Reason::Of("pdf.object", {Reason::Value("12"), Reason::Value("0")});
  const Reason why = Reason::Of("pdf.structure", {Reason::Of("pdf.object-unreadable", {object})});
  EXPECT_EQ(why.English(), "the document's structure cannot be read: object 12 0 cannot be read");
  EXPECT_EQ(why.In(kRussian), "структуру документа не удаётся прочитать: объект 12 0 не читается");
  EXPECT_TRUE(why.Worded());

  // English words without a key read the same in both, and say so.
  const Reason unworded = Reason::Of("pdf.structure", {Reason::Unworded("a new problem")});
  EXPECT_EQ(unworded.In(kRussian), "структуру документа не удаётся прочитать: a new problem");
  EXPECT_FALSE(unworded.Worded());
  // A key the table lacks shows itself.
  EXPECT_EQ(Reason::Of("no.such-key").In(kRussian), "no.such-key");
  EXPECT_FALSE(Reason::Of("no.such-key").Worded());
  EXPECT_TRUE(Reason().empty());
  EXPECT_TRUE(Reason().Worded());
}

// The blanks %1… of a text, in order of their numbers.
std::multiset<char> Blanks(const std::string& text) {
  std::multiset<char> blanks;
  for (std::size_t i = 0; i + 1 < text.size(); ++i)
    if (text[i] == '%' && text[i + 1] >= '1' && text[i + 1] <= '9') blanks.insert(text[i + 1]);
  return blanks;
}

// Each key once, in both languages, with the same blanks; a Russian text
// without Cyrillic letters is one nobody translated (only the joint of two
// reasons has no words).
TEST(Reason, EveryReasonOfTheTableIsInBothLanguages) {
  std::set<std::string> keys;
  for (const TextTableEntry& entry : ReasonTexts()) {
    SCOPED_TRACE(entry.key);
    EXPECT_TRUE(keys.insert(entry.key).second) << "twice";
    const std::string russian = entry.language1;
    const std::string english = entry.language2;
    EXPECT_FALSE(english.empty());
    EXPECT_EQ(Blanks(russian), Blanks(english));
    if (std::string(entry.key) != "join") {
      // Cyrillic letters are two bytes in UTF-8, led by 0xD0 or 0xD1.
      EXPECT_NE(russian.find_first_of("\xD0\xD1"), std::string::npos) << russian;
    }
  }
}

}  // namespace
}  // namespace fm
