// UTF-8 and wide strings through iconv: both ways, and what does not convert.
#include <gtest/gtest.h>

#include <stdexcept>

#include "platform/TextConversion.h"

namespace fm {
namespace {

TEST(TextConversion, Utf8AndWideBothWays) {
  const struct {
    const char* utf8;
    const wchar_t* wide;
  } cases[] = {
      {"", L""},
      {"FM-B4E1", L"FM-B4E1"},
      {"\u0416-1 \u00B0C", L"\u0416-1 \u00B0C"},
      {"\U0001D11E", L"\U0001D11E"},  // beyond the 16-bit plane
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Utf8ToWide(c.utf8), c.wide) << c.utf8;
    EXPECT_EQ(WideToUtf8(c.wide), c.utf8) << c.utf8;
  }
}

TEST(TextConversion, WhatDoesNotConvertBecomesTheReplacementCharacter) {
  // Past U+10FFFF where wchar_t holds it; a lone trailing surrogate in UTF-16.
  const std::wstring no_characters = {L'a', wchar_t(0xD800), L'b',
                                      wchar_t(sizeof(wchar_t) == 4 ? 0x110000 : 0xDC00), L'c'};
  EXPECT_EQ(WideToUtf8(no_characters), "a\uFFFDb\uFFFDc");
  EXPECT_EQ(Utf8ToWide("a\xFF"
                       "b"),
            L"a\uFFFDb");
  EXPECT_EQ(Utf8ToWide("a\xE2\x82"), L"a\uFFFD");  // cut short at the end
}

TEST(TextConversion, AnUnknownEncodingThrows) {
  EXPECT_THROW(IconvConverter("UTF-8", "NO-SUCH-ENCODING"), std::runtime_error);
}

}  // namespace
}  // namespace fm
