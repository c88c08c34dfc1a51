// The report's texts: the zone rows and verdicts, the identity, the general
// information and the settings, under pinned locales.
#include <gtest/gtest.h>

#include <cstring>

#include "app/Texts.h"
#include "model/Defaults.h"
#include "report/Sections.h"
#include "support/FixedLocaleClock.h"

namespace fm {
namespace {

using Rows = std::vector<std::string>;

class SectionsTest : public ::testing::Test {
 protected:
  TExperiment Record(const device_config_t& config, const device_counters_t& counters = {}) {
    TExperiment experiment(&config);
    experiment.copy_counters(counters);
    experiment.points.push_back({info.first_reading_time, 0});
    experiment.points.push_back({info.last_reading_time, 0});
    return experiment;
  }

  TsiLang texts{WorkerFrmTexts(), kEnglish};
  test::FixedLocaleClock locale;
  SectionContext context{texts, locale};
  device_info_t info{};
};

TEST_F(SectionsTest, DefaultConfigurationWithZeroCounters) {
  const Rows rows = ZoneRows(context, Record(default_config()), info);
  const Rows expected = {
      "1",  "above +45.0 degC",   "Cumulative", "1.00 hrs.",  "OK",
      "2",  "above +30.0 degC",   "Cumulative", "10.00 hrs.", "OK",
      "3",  "above +20.0 degC",   "Cumulative", "20.00 hrs.", "OK",
      "4",  "above  +8.0 degC",   "Cumulative", "48.00 hrs.", "OK",
      "*5", " +2.0 to +8.0 degC", "\u2014",     "\u2014",     "NORMAL ZONE",
      "6",  "below  +2.0 degC",   "Resettable", "Unlimited",  "OK",
      "7",  "below  -0.5 degC",   "Resettable", "1.00 hrs.",  "OK",
      "8",  "below -20.0 degC",   "Resettable", "0.00 hrs.",  "OK",
  };
  EXPECT_EQ(rows, expected);
  EXPECT_EQ(info.state, 0);
}

// The No and Temperature columns of every row.
Rows NumbersAndTemperatures(const Rows& rows) {
  Rows picked;
  for (std::size_t i = 0; i + 4 < rows.size(); i += 5) {
    picked.push_back(rows[i] + " " + rows[i + 1]);
  }
  return picked;
}

TEST_F(SectionsTest, PlaceOfTheNormalZone) {
  device_config_t config = default_config();
  config.zone_count = 3;
  config.last_lower_zone = 2;  // K = N - 1: every zone is a lower one
  EXPECT_EQ(NumbersAndTemperatures(ZoneRows(context, Record(config), info)),
            (Rows{"*1  +2.0 to +0.0 degC", "2 below  +2.0 degC", "3 below  -0.5 degC",
                  "4 below -20.0 degC"}));

  config.last_lower_zone = 0;  // K = 0: the normal zone stands before the last row
  EXPECT_EQ(NumbersAndTemperatures(ZoneRows(context, Record(config), info)),
            (Rows{"1 above  +2.0 degC", "2 above  -0.5 degC", "*3  -20.0 to -0.5 degC",
                  "4 below -20.0 degC"}));

  config.last_lower_zone = 3;  // K not less than N: no normal zone
  EXPECT_EQ(NumbersAndTemperatures(ZoneRows(context, Record(config), info)),
            (Rows{"1 below  +2.0 degC", "2 below  -0.5 degC", "3 below -20.0 degC"}));

  config.zone_count = 0;
  config.last_lower_zone = 0;
  EXPECT_TRUE(ZoneRows(context, Record(config), info).empty());

  config = default_config();
  config.zone_count = 255;  // more than the block holds: eight zones
  config.last_lower_zone = 7;
  const Rows eight = NumbersAndTemperatures(ZoneRows(context, Record(config), info));
  ASSERT_EQ(eight.size(), 9u);
  EXPECT_EQ(eight[0], "*1  +55.0 to +0.0 degC");
}

TEST_F(SectionsTest, VerdictsAndTheViolationState) {
  device_config_t config = default_config();
  config.zones[1].limit = -640;  // -2.5 degC
  config.zones[4].limit = 3200;  // +12.5 degC fills the five characters
  config.zones[3].allowed_time = 60;
  device_counters_t counters{};
  counters.zones[3].total_minutes = 60;     // cumulative, equal to the allowance: in order
  counters.zones[3].longest_minutes = 500;  // not what a cumulative zone is judged by
  counters.zones[2].excursions = 255;       // at the allowance
  Rows rows = ZoneRows(context, Record(config, counters), info);
  EXPECT_EQ(rows[11], "above +12.5 degC");
  EXPECT_EQ(rows[31], "below  -2.5 degC");
  EXPECT_EQ(rows[19], "OK");
  EXPECT_EQ(info.state, 0);

  counters.zones[3].total_minutes = 90;  // 90 minutes against 60 allowed
  rows = ZoneRows(context, Record(config, counters), info);
  EXPECT_EQ(rows[19], "1.50 hrs.");
  EXPECT_EQ(info.state, kStateViolation);

  // A resettable zone is judged by its longest excursion; too many excursions
  // fail even an unlimited zone, which then shows its judged time.
  info.state = 0;
  counters.zones[3].total_minutes = 0;
  counters.zones[1].total_minutes = 600;
  counters.zones[1].longest_minutes = 61;
  counters.zones[2].excursions = 1;
  config.zones[2].allowed_excursions = 0;
  counters.zones[2].longest_minutes = 30;
  rows = ZoneRows(context, Record(config, counters), info);
  EXPECT_EQ(rows[29], "0.50 hrs.");  // zone 2, unlimited time
  EXPECT_EQ(rows[34], "1.02 hrs.");  // zone 1: 61 minutes longest
  EXPECT_EQ(info.state, kStateViolation);
}

TEST_F(SectionsTest, CommaLocale) {
  locale.separator = ",";
  device_counters_t counters{};
  counters.zones[4].total_minutes = 1230;
  const Rows rows = ZoneRows(context, Record(default_config(), counters), info);
  EXPECT_EQ(rows[8], "10,00 hrs.");
  EXPECT_EQ(rows[14], "20,50 hrs.");
  EXPECT_EQ(rows[21], " +2,0 to +8,0 degC");
  EXPECT_EQ(rows[31], "below  -0,5 degC");
  info.first_reading_time = 1700000000;
  info.last_reading_time = 1700009000;
  const Rows general = GeneralInfo(context, Record(default_config()), info);
  EXPECT_EQ(general.back(), "2,5 hrs.");
}

TEST_F(SectionsTest, Identity) {
  std::memcpy(info.serial, "AB1C", 4);
  info.run_number = 7;
  info.hardware_version = 5;
  Identity identity = IdentityLines(context, info);
  EXPECT_EQ(identity.lines, (Rows{"Hardware: ", "05", "Serial: ", "ab1c", "Report No: ", "ab1c-07",
                                  "Indicator: ", "OK"}));
  EXPECT_EQ(identity.report_number, "ab1c-07");
  EXPECT_EQ(identity.badge_kind, 0);

  info.run_number = 123;
  info.state = kStateViolation;
  identity = IdentityLines(context, info);
  EXPECT_EQ(identity.report_number, "ab1c-123");
  EXPECT_EQ(identity.lines.back(), "VIOLATION");
  EXPECT_EQ(identity.badge_kind, 1);

  // Characters beyond A to Z stay as the indicator sent them.
  std::memcpy(info.serial, "\xC0Z/.", 4);
  EXPECT_EQ(IdentityLines(context, info).lines[3], "\u0410z/.");
}

TEST_F(SectionsTest, GeneralInformationAndSettings) {
  info.first_reading_time = 1700000000;  // 2023-11-14 22:13:20 UTC
  info.last_reading_time = 1700009000;
  locale.offset_at = [](std::int64_t) { return 3 * 3600L; };
  Rows general = GeneralInfo(context, Record(default_config()), info);
  EXPECT_EQ(general,
            (Rows{"General info", "Time zone: ", "GMT+03", "First Reading: ", "15.11.2023 01:13",
                  "Last Reading: ", "15.11.2023 03:43", "Elapsed Time: ", "2.5 hrs."}));

  info.state = kStateViolation;
  info.violation_time = 1700005000;
  general = GeneralInfo(context, Record(default_config()), info);
  ASSERT_EQ(general.size(), 11u);
  EXPECT_EQ(general[5], "Violation fixed: ");
  EXPECT_EQ(general[6], "15.11.2023 02:36");

  // The 32-bit clock wrapped between the readings: the time across the wrap.
  info.first_reading_time = 0xFFFFFFFFu - 3599;  // an hour before the wrap
  info.last_reading_time = 5400;                 // an hour and a half after it
  EXPECT_EQ(GeneralInfo(context, Record(default_config()), info)[10], "2.5 hrs.");
  // A last reading an hour before the first is the same difference modulo 2^32.
  info.first_reading_time = 1700000000;
  info.last_reading_time = 1699996400;
  EXPECT_EQ(GeneralInfo(context, Record(default_config()), info)[10], "1193045.5 hrs.");

  device_config_t config = default_config();
  EXPECT_EQ(MeasurementSettings(context, Record(config)),
            (Rows{"Measurement settings", "Start delay: ", "Not set", "Logging Rate: ", "1 min."}));
  config.start_delay = 15;
  EXPECT_EQ(MeasurementSettings(context, Record(config))[2], "15 min.");
}

// A time the indicator did not record (0) is never printed as a date of 1970:
// "not recorded" in the report's language stands in its place, and in place of
// a span it would end.
TEST_F(SectionsTest, ATimeNotRecordedIsNoDate) {
  info.first_reading_time = 1700000000;
  info.last_reading_time = 0;
  info.state = kStateViolation;
  info.violation_time = 0;
  for (const auto& [language, text] :
       {std::pair{kEnglish, "not recorded"}, std::pair{kRussian, "не записано"}}) {
    SCOPED_TRACE(language);
    const TsiLang in_language(WorkerFrmTexts(), language);
    const SectionContext here{in_language, locale};
    const Rows general = GeneralInfo(here, Record(default_config()), info);
    ASSERT_EQ(general.size(), 11u);
    EXPECT_EQ(general[4], "14.11.2023 22:13");
    EXPECT_EQ(general[6], text);   // violation fixed
    EXPECT_EQ(general[8], text);   // last reading
    EXPECT_EQ(general[10], text);  // elapsed time
  }
}

TEST_F(SectionsTest, ReadingsUseTheOffsetOfTheirOwnInstant) {
  // Summer time until 1 700 000 000, winter time after; now is in winter.
  locale.offset_at = [](std::int64_t t) { return t < 1700000000 ? 2 * 3600L : 3600L; };
  info.first_reading_time = 1690000000;  // 2023-07-22 04:26:40 UTC
  info.last_reading_time = 1700003600;
  const Rows general = GeneralInfo(context, Record(default_config()), info);
  EXPECT_EQ(general[2], "GMT+01");
  EXPECT_EQ(general[4], "22.07.2023 06:26");
  EXPECT_EQ(general[6], "15.11.2023 00:13");
}

}  // namespace
}  // namespace fm
