// The one UTF-8 rule: which bytes start a character, how far a malformed
// sequence reaches, and the converters that follow it.
#include <gtest/gtest.h>

#include <string>

#include "platform/TextConversion.h"
#include "platform/Utf8.h"

namespace fm {
namespace {

TEST(Utf8, SequenceLengthIsTheValidSequenceOrTheLongestStartOfOne) {
  const struct {
    std::string bytes;
    std::size_t char_length;  // Utf8CharLength: 0 for malformed
    std::size_t sequence;     // Utf8SequenceLength
  } cases[] = {
      {"A", 1, 1},
      {"\xD0\x96", 2, 2},
      {"\xE2\x82\xAC", 3, 3},
      {"\xF0\x9D\x84\x9E", 4, 4},
      {"\xF4\x8F\xBF\xBF", 4, 4},  // U+10FFFF
      // Bytes that start no sequence stand alone.
      {"\x80\x80", 0, 1},
      {"\xC0\x80", 0, 1},
      {"\xC1\xBF", 0, 1},
      {"\xF5\x80\x80\x80", 0, 1},
      {"\xF7\xBF\xBF\xBF", 0, 1},
      {"\xF8\x88\x80\x80\x80", 0, 1},
      {"\xFF", 0, 1},
      // A lead byte whose next byte cannot follow it: overlong, surrogate, past U+10FFFF.
      {"\xE0\x80\x80", 0, 1},
      {"\xED\xA0\x80", 0, 1},
      {"\xF0\x80\x80\x80", 0, 1},
      {"\xF4\x90\x80\x80", 0, 1},
      // Cut short, or broken by a byte that continues nothing: the valid start only.
      {"\xE2\x82", 0, 2},
      {"\xE2\x82"
       "A",
       0, 2},
      {"\xF0\x9D\x84", 0, 3},
      {"\xC3"
       "A",
       0, 1},
  };
  for (const auto& c : cases) {
    char32_t code = 0;
    EXPECT_EQ(Utf8CharLength(c.bytes, code), c.char_length) << testing::PrintToString(c.bytes);
    EXPECT_EQ(Utf8SequenceLength(c.bytes), c.sequence) << testing::PrintToString(c.bytes);
    EXPECT_EQ(IsUtf8(c.bytes), c.char_length == c.bytes.size()) << testing::PrintToString(c.bytes);
  }
}

TEST(Utf8, AppendWritesEachLengthAndReplacesWhatIsNoCharacter) {
  std::string out;
  for (const char32_t code : {U'A', U'\u0416', U'\u20AC', U'\U0001D11E'}) AppendUtf8(code, out);
  AppendUtf8(0xD800, out);
  AppendUtf8(0x110000, out);
  EXPECT_EQ(out, "A\u0416\u20AC\U0001D11E\uFFFD\uFFFD");
}

TEST(Utf8, TheConverterReplacesEachMalformedPartOnceAndKeepsWhatFollows) {
  EXPECT_EQ(Utf8ToWide("\xC0\xAF"), L"\uFFFD\uFFFD");
  EXPECT_EQ(Utf8ToWide("\xF5z"), L"\uFFFDz");
  EXPECT_EQ(Utf8ToWide("\xE0\x80z"), L"\uFFFD\uFFFDz");
  EXPECT_EQ(Utf8ToWide("\xE2\x82z"), L"\uFFFDz");
}

}  // namespace
}  // namespace fm
