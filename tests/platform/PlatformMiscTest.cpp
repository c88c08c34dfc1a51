// Resources, the logo picture, the text table, and the locale and clock: pinned,
// and under a zone with summer time and a decimal-comma locale.
#include <gtest/gtest.h>
#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <optional>
#include <string>

#include "platform/Bitmap.h"
#include "platform/LocaleClock.h"
#include "platform/Resources.h"
#include "platform/siLang.h"
#include "support/RunCommand.h"
#include "support/ScratchDir.h"

namespace fm {
namespace {

namespace fs = std::filesystem;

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
#if defined(_WIN32)
  // The C locale stands for English (United States) there, whose short date
  // has the whole year.
  EXPECT_EQ(clock.FormatShortDate(t), "11/14/2023");
#else
  EXPECT_EQ(clock.FormatShortDate(t), "11/14/23");
#endif
}

#if !defined(_WIN32)
// A zone given by its POSIX rule and a locale made by localedef: the Linux C
// library's own ways.

// An environment variable set for one scope, then as it was.
class ScopedEnvironment {
 public:
  ScopedEnvironment(const char* name, const std::string& value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    ::setenv(name, value.c_str(), 1);
    ::tzset();
  }
  ~ScopedEnvironment() {
    if (old_) {
      ::setenv(name_, old_->c_str(), 1);
    } else {
      ::unsetenv(name_);
    }
    ::tzset();
  }
  ScopedEnvironment(const ScopedEnvironment&) = delete;
  ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

 private:
  const char* name_;
  std::optional<std::string> old_;
};

// Central European time given by its rule, so no time-zone database is needed:
// summer time from the last Sunday of March, 01:00 UTC, to the last Sunday of
// October, 01:00 UTC.
constexpr const char* kCentralEurope = "CET-1CEST,M3.5.0,M10.5.0/3";
constexpr std::int64_t kSpring = 1774746000, kAutumn = 1792890000;  // 2026-03-29, 2026-10-25

// Local time by the zone alone, in the C locale every machine has.
TEST(SystemLocaleClock, DaylightSavingByTheZonesRule) {
  const ScopedEnvironment zone("TZ", kCentralEurope);
  const SystemLocaleClock clock;
  const struct {
    std::int64_t unix_time;
    int month, day, hour, minute, second;
    long utc_offset;
  } cases[] = {
      {kSpring - 1, 3, 29, 1, 59, 59, 3600},  {kSpring, 3, 29, 3, 0, 0, 7200},
      {kAutumn - 1, 10, 25, 2, 59, 59, 7200}, {kAutumn, 10, 25, 2, 0, 0, 3600},
      {1700000000, 11, 14, 23, 13, 20, 3600},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.unix_time);
    const LocalTime t = clock.ToLocal(c.unix_time);
    EXPECT_EQ(t.year, c.unix_time == 1700000000 ? 2023 : 2026);
    EXPECT_EQ(t.month, c.month);
    EXPECT_EQ(t.day, c.day);
    EXPECT_EQ(t.hour, c.hour);
    EXPECT_EQ(t.minute, c.minute);
    EXPECT_EQ(t.second, c.second);
    EXPECT_EQ(t.utc_offset, c.utc_offset);
  }
}

// The user's decimal separator and short date, in the same zone.
TEST(SystemLocaleClock, ACommaLocalesSeparatorAndShortDate) {
  const ScopedEnvironment zone("TZ", kCentralEurope);
  // A Russian locale of our own (decimal comma, day first), made from the C
  // library's locale sources into a scratch folder.
  const test::ScratchDir locales;
  const std::string made = (locales / "ru_RU.UTF-8").string();
  test::RunCommand("localedef -c -i ru_RU -f UTF-8 '" + made + "'");
  if (!fs::exists(fs::path(made) / "LC_NUMERIC")) {
    GTEST_SKIP() << "localedef cannot make ru_RU.UTF-8 here (the locales package)";
  }
  const ScopedEnvironment path("LOCPATH", locales.path().string());
  const ScopedEnvironment locale("LC_ALL", "ru_RU.UTF-8");
  const SystemLocaleClock clock = [] {
#if defined(__SANITIZE_ADDRESS__)
    // The C library keeps the search path it made of LOCPATH for good.
    const __lsan::ScopedDisabler kept_for_good;
#endif
    return SystemLocaleClock();
  }();

  EXPECT_EQ(clock.DecimalSeparator(), ",");
  EXPECT_EQ(clock.FormatShortDate(clock.ToLocal(1700000000)), "14.11.2023");
  // 22:00 UTC on the 24th is already the 25th in summer time.
  EXPECT_EQ(clock.FormatShortDate(clock.ToLocal(kAutumn - 3 * 3600)), "25.10.2026");
}
#endif

}  // namespace
}  // namespace fm
