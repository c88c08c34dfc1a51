// Numbers, time zone texts, file names and the code page of the report.
#include <gtest/gtest.h>
#include <locale.h>

#include "report/Encoding.h"
#include "report/Formatting.h"
#include "support/FixedLocaleClock.h"

namespace fm {
namespace {

TEST(Formatting, TimeZoneTexts) {
  // clang-format off
  const std::pair<long, const char*> cases[] = {
      {0, "GMT"}, {3 * 3600, "GMT+03"}, {5 * 3600 + 1800, "GMT+05:30"}, {-4 * 3600, "GMT-04"},
      {-(9 * 3600 + 1800), "GMT-09:30"}, {14 * 3600, "GMT+14"}};
  // clang-format on
  for (const auto& [offset, text] : cases) EXPECT_EQ(TimeZoneText(offset), text) << offset;
}

TEST(Formatting, DecimalsFollowTheGivenSeparatorOnly) {
  test::FixedLocaleClock locale;
  EXPECT_EQ(FormatDecimal(locale, " %+5.1f", -2.5), "  -2.5");
  locale.separator = ",";
  EXPECT_EQ(FormatDecimal(locale, "%.2f", 1.5), "1,50");
  // The process-wide locale is neither used nor changed.
  const std::string before = ::setlocale(LC_ALL, nullptr);
  locale.separator = ".";
  EXPECT_EQ(FormatDecimal(locale, "%+.1f", 8.0), "+8.0");
  EXPECT_EQ(::setlocale(LC_ALL, nullptr), before);
}

TEST(Formatting, SafeFileNames) {
  // clang-format off
  const std::pair<const char*, const char*> cases[] = {
      {"ab1c-07", "ab1c-07"},   {"a/b\\-07", "a_b_-07"}, {"..ab-07", "__ab-07"},
      {".a.b-01", "_a.b-01"},   {"a\x01\x7f" "b-02", "a__b-02"}, {"\u0430\u0431:?-03", "\u0430\u0431__-03"},
      {"a\u0098b-04", "a_b-04"},
      {"-rf -00", "_rf -00"},   {"    -00", "_____00"}, {"\u00a0 .-x-05", "____x-05"},
      {"a-. b-06", "a-. b-06"},
      {"", "report"}};
  // clang-format on
  for (const auto& [name, safe] : cases) EXPECT_EQ(SafeFileName(name), safe) << name;
}

TEST(Encoding, Cp1251BothWays) {
  EXPECT_EQ(ToCp1251("\u2014"), "\x97");
  EXPECT_EQ(ToCp1251("\u00B0C"),
            "\xB0"
            "C");
  EXPECT_EQ(ToCp1251("\u041D\u041E\u0420\u041C\u0410"), "\xCD\xCE\xD0\xCC\xC0");  // НОРМА
  EXPECT_EQ(ToCp1251("a\u2713b"), "a?b");  // no check mark in the code page
  EXPECT_EQ(ToCp1251("a\xFF"
                     "b"),
            "a?b");  // not UTF-8 at all
  EXPECT_EQ(FromCp1251("\xC0\x97z"), "\u0410\u2014z");
  // The byte the code page leaves undefined survives the way there and back.
  EXPECT_EQ(FromCp1251("a\x98z"), "a\u0098z");
  EXPECT_EQ(ToCp1251(FromCp1251("a\x98z")), "a\x98z");
}

}  // namespace
}  // namespace fm
