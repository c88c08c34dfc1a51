// Resources, the logo picture, the text table and the pinned locale.
#include <gtest/gtest.h>

#include "platform/Bitmap.h"
#include "platform/LocaleClock.h"
#include "platform/Resources.h"
#include "platform/siLang.h"

namespace fm {
namespace {

TEST(Resources, FontsAndLogoAreCompiledIn) {
  for (const char* name : {"REGULAR_FONT", "BOLD_FONT", "ITALIC_FONT"}) {
    const TResourceStream font(name, "TTFONTS");
    ASSERT_GT(font.Size(), 1000u) << name;
    EXPECT_EQ(font.Memory()[0], 0x00) << name;  // TrueType: version 0x00010000
    EXPECT_EQ(font.Memory()[1], 0x01) << name;
  }
  EXPECT_THROW(TResourceStream("REGULAR_FONT", "BITMAP"), EResNotFound);
}

TEST(Bitmap, LogoDecodesTopRowFirstWithRedInTheLowByte) {
  const TResourceStream logo("LOGO", "BITMAP");
  const TBitmap picture = TBitmap::FromBmp(logo.Memory(), logo.Size());
  EXPECT_EQ(picture.Width(), 90);
  EXPECT_EQ(picture.Height(), 93);
  EXPECT_EQ(picture.Pixel(0, 0), 0xFFFFFFu);  // white corner

  // A 2 x 2 bottom-up picture: bottom row blue, green; top row red, white.
  // clang-format off
  const unsigned char bmp[] = {
      'B', 'M', 70, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0, 40, 0, 0, 0, 2, 0, 0, 0, 2, 0, 0, 0, 1, 0,
      24, 0, 0, 0, 0, 0, 16, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
      255, 0, 0, 0, 255, 0, 0, 0,        // bottom row (BGR): blue, green, padding
      0, 0, 255, 255, 255, 255, 0, 0};   // top row: red, white, padding
  // clang-format on
  const TBitmap small = TBitmap::FromBmp(bmp, sizeof bmp);
  EXPECT_EQ(small.Pixel(0, 0), 0x0000FFu);  // red
  EXPECT_EQ(small.Pixel(1, 0), 0xFFFFFFu);
  EXPECT_EQ(small.Pixel(0, 1), 0xFF0000u);  // blue
  EXPECT_EQ(small.Pixel(1, 1), 0x00FF00u);  // green
  EXPECT_THROW(TBitmap::FromBmp(bmp, 60), Exception);
}

TEST(siLang, LookupSubstitutionAndMissingKeys) {
  static constexpr TsiLangEntry kEntries[] = {{"IDS_7", "от ", " "},
                                              {"IDS_71", "в %1: %2", "to %1: %2"}};
  TsiLang texts(kEntries, 2);
  EXPECT_EQ(texts.GetTextOrDefault("IDS_7"), " ");
  texts.SetActiveLanguage(1);
  EXPECT_EQ(texts.GetTextOrDefault("IDS_7"), "от ");
  EXPECT_EQ(texts.GetTextOrDefault("IDS_99"), "IDS_99");
  EXPECT_EQ(Substitute("to %1: %2 (%3)", {"a.pdf", "Disk full"}), "to a.pdf: Disk full (%3)");
}

TEST(SystemLocaleClock, FollowsThePinnedEnvironment) {
  // The test runs under TZ=UTC and LC_ALL=C.
  const SystemLocaleClock clock;
  EXPECT_EQ(clock.DecimalSeparator(), ".");
  const LocalTime t = clock.ToLocal(1700000000);  // 2023-11-14 22:13:20 UTC
  EXPECT_EQ(t.year, 2023);
  EXPECT_EQ(t.month, 11);
  EXPECT_EQ(t.day, 14);
  EXPECT_EQ(t.hour, 22);
  EXPECT_EQ(t.minute, 13);
  EXPECT_EQ(t.utc_offset, 0);
  EXPECT_EQ(clock.FormatShortDate(t), "11/14/23");
}

}  // namespace
}  // namespace fm
