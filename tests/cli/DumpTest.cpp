// frostmark-cli dump against the simulated indicator: the decoded fields in both
// forms, the local times under a pinned clock, and the exit statuses.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>

#include "app/Texts.h"
#include "cli/CommandDump.h"
#include "sim/SimulatedBus.h"
#include "support/FixedLocaleClock.h"

namespace fm {
namespace {

// A zone two hours east of UTC, all year.
test::FixedLocaleClock PlusTwoHours() {
  // A fresh clock is built on each call, so a test can't change what another one sees.
  test::FixedLocaleClock clock;
  // The instant is ignored: 7200 seconds is added for early 1970 times as well as for 2026, which
  // keeps local times independent of the machine's own zone.
  clock.offset_at = [](std::int64_t) { return 7200L; };
  clock.now = 1791186120;
  return clock;
}

// What one run leaves behind. The status starts at -1, a value no test here expects, so an unset
// status can't pass for a real one.
struct Dump {
  int status = -1;
  std::string out, err;
};

// Each call builds its own bus from the scenario, so running one scenario twice, as text and as
// JSON or to read the messages again, starts from a new simulated bus each time.
Dump RunOn(const Scenario& scenario, bool json) {
  SimulatedBus sim(scenario);
  const test::FixedLocaleClock clock = PlusTwoHours();
  std::ostringstream out, err;
  Dump dump;
  JobRequest request = DumpRequest();
  request.show_result = false;
  // Output and messages go to separate streams, so a test can require that one is empty while the
  // other is not.
  dump.status = cli::RunDump(sim, request, json, clock, out, err);
  dump.out = out.str();
  dump.err = err.str();
  return dump;
}

// Limits are in 1/256 degree: -640 / 256 = -2.5 and 3200 / 256 = 12.5. The readings span
// 1791195180 - 1791186180 = 9000 seconds, the 2.5 hours expected below. The zone_count of 12 is
// more than the 8 zones the dump shows in use, and last_lower_zone 7 makes the last of those a
// lower one, so no upper zone follows it.
const char* const kOctoberRun = R"({"devices": [{"serial_number": "FM-B4E1",
  "info": {"serial": "B4E1", "run_number": 14, "hardware_version": 3,
           "start_time": 1791186120, "first_reading_time": 1791186180,
           "last_reading_time": 1791195180, "state": 0},
  "config": {"zone_count": 12, "last_lower_zone": 7, "start_delay": 15,
             "zones": [{"limit": -640}, {}, {}, {}, {}, {}, {}, {"limit": 3200}]},
  "counters": [{"total_minutes": 90, "longest_minutes": 30, "excursions": 1}]}]})";

// The state in this scenario is 0, yet the verdict is VIOLATION: the one excursion counted in zone
// 0 is enough. The normal zone starts at the limit of zone 7, +12.5, and ends at +0.0 as there is
// no zone above it.
TEST(Dump, TextNamesEveryInterpretedField) {
  const Dump dump = RunOn(ParseScenario(kOctoberRun), false);
  ASSERT_EQ(dump.status, 0) << dump.err;
  EXPECT_EQ(dump.err, "");
  // Most of these strings end in a newline, so a value with something appended to it fails too.
  // The spaces count as well: they hold the column where the values start.
  for (const char* expected : {
           "HID serial number   FM-B4E1\n",
           "Serial              B4E1\n",
           "Run number          14\n",
           "Hardware version    03\n",
           "Started             yes\n",
           "Verdict             VIOLATION\n",
           "Start               2026-10-05T07:42:00Z  local 2026-10-05T09:42:00+02:00  "
           "(1791186120)\n",
           "Elapsed             2.5 hours\n",
           "Zones in use        8 (zone_count 12)\n",
           "Normal zone         +12.5 to +0.0 \u00B0C\n",
           "Start delay         15 min\n",
           "Logging interval    1 min\n",
       }) {
    EXPECT_NE(dump.out.find(expected), std::string::npos) << expected << "\n" << dump.out;
  }
  // Zone 0: -2.5 degrees, resettable, no excursion allowed; one made.
  EXPECT_NE(dump.out.find("  0     below    -2.5 \u00B0C  resettable"), std::string::npos)
      << dump.out;
}

TEST(Dump, JsonDecodesAndRoundTripsThroughAScenario) {
  // Kept for the whole test, since its blocks are what the reparsed ones are compared with at the
  // end.
  const Scenario scenario = LoadScenario("builtin");
  const Dump dump = RunOn(scenario, true);
  ASSERT_EQ(dump.status, 0) << dump.err;
  const auto json = nlohmann::json::parse(dump.out);
  EXPECT_EQ(json["hid_serial_number"], "FM-B4E1");
  EXPECT_EQ(json["info"]["serial"], "B4E1");
  EXPECT_EQ(json["info"]["started"], true);
  EXPECT_EQ(json["info"]["first_reading_time"]["utc"], "2026-10-05T07:43:00Z");
  EXPECT_EQ(json["info"]["first_reading_time"]["local"], "2026-10-05T09:43:00+02:00");
  // 720 hours are 30 days between the first and the last reading.
  EXPECT_DOUBLE_EQ(json["info"]["elapsed_hours"].get<double>(), 720.0);
  EXPECT_EQ(json["config"]["normal_zone"]["lower_celsius"], 2.0);
  EXPECT_EQ(json["config"]["normal_zone"]["upper_celsius"], 8.0);
  // This has to stop the test on a mismatch: the json is const, and indexing a const array past
  // its end is undefined.
  ASSERT_EQ(json["zones"].size(), 7u);
  EXPECT_EQ(json["zones"][0]["limit_celsius"], -20.0);
  EXPECT_EQ(json["zones"][0]["side"], "below");
  EXPECT_EQ(json["zones"][2]["allowed_unlimited"], true);
  EXPECT_EQ(json["zones"][3]["side"], "above");
  EXPECT_EQ(json["zones"][3]["counter"], "cumulative");
  // 3120 minutes are 52 hours. Zone 3 is over its allowance while zone 4 is OK, and the verdict of
  // the whole is still VIOLATION: one bad zone decides it.
  EXPECT_EQ(json["zones"][3]["judged_minutes"], 3120);
  EXPECT_EQ(json["zones"][3]["verdict"], "VIOLATION");
  EXPECT_EQ(json["zones"][4]["verdict"], "OK");
  EXPECT_EQ(json["verdict"], "VIOLATION");

  // The raw blocks are scenario hex: the same indicator again.
  const Scenario again = ParseScenario(nlohmann::json{{"devices",
                                                       {{{"info", json["raw"]["info"]},
                                                         {"config", json["raw"]["config"]},
                                                         {"counters", json["raw"]["counters"]}}}}}
                                           .dump());
  // Comparing the blocks themselves also covers bytes that the decoded fields above don't show.
  EXPECT_EQ(again.devices[0].info, scenario.devices[0].info);
  EXPECT_EQ(again.devices[0].config, scenario.devices[0].config);
  EXPECT_EQ(again.devices[0].counters, scenario.devices[0].counters);
}

// The first reading at 999 comes before the start at 1000, so the start time was set but not
// reached, and the indicator counts as not started.
TEST(Dump, AnIndicatorNeverStartedHasNoVerdictAndAbsentTimesAreNull) {
  // Counters over their allowance, a violation state: still no verdict.
  const Dump dump = RunOn(ParseScenario(R"({"devices": [{"info": {"start_time": 1000,
    "first_reading_time": 999, "state": 3}, "counters": [{"excursions": 5, "total_minutes": 90}]}]})"),
                          true);
  ASSERT_EQ(dump.status, 0) << dump.err;
  const auto json = nlohmann::json::parse(dump.out);
  EXPECT_EQ(json["schema"], 1);
  EXPECT_EQ(json["info"]["started"], false);
  EXPECT_TRUE(json["verdict"].is_null());
  // Without this check the loop below would pass on an empty list without having looked at a zone.
  ASSERT_FALSE(json["zones"].empty());
  for (const auto& zone : json["zones"]) EXPECT_TRUE(zone["verdict"].is_null()) << zone;
  // The scenario gives neither of these two times. They come out as null, not as 1970, while the
  // start time of 1000, small as it is, is kept as a real one.
  EXPECT_TRUE(json["info"]["last_reading_time"].is_null());
  EXPECT_TRUE(json["info"]["violation_time"].is_null());
  EXPECT_EQ(json["info"]["start_time"]["unix"], 1000);

  const Dump text = RunOn(ParseScenario(R"({"devices": [{"info": {"start_time": 10}}]})"), false);
  // "Started             no" has no newline here because a reason in brackets may follow it, as in
  // the last case of this test.
  for (const char* expected :
       {"Started             no", "Verdict             (none)\n", "Last reading        (none)\n"}) {
    EXPECT_NE(text.out.find(expected), std::string::npos) << expected << "\n" << text.out;
  }
  // The whole text is searched, so no line of it, the zone table included, may speak of a
  // violation.
  EXPECT_EQ(text.out.find("VIOLATION"), std::string::npos) << text.out;

  // Neither a start nor a reading recorded: not started either, and why.
  const Dump zeros = RunOn(ParseScenario(R"({"devices": [{"info": {"state": 3}}]})"), false);
  for (const char* expected : {"Started             no (no start recorded)\n",
                               "Start               (none)\n", "Verdict             (none)\n"}) {
    EXPECT_NE(zeros.out.find(expected), std::string::npos) << expected << "\n" << zeros.out;
  }
}

TEST(Dump, ElapsedTimeAcrossAWrapOfTheClock) {
  // The clock wrapped an hour after the first reading, the last came an hour after the wrap.
  const char* scenario = R"({"devices": [{"info":
    {"first_reading_time": 4294963696, "last_reading_time": 3600}}]})";
  // The counter is 32 bits wide: 4294967296 - 4294963696 = 3600 seconds up to the wrap, plus 3600
  // after it, makes 7200, or 2 hours. A plain signed difference would be negative.
  EXPECT_DOUBLE_EQ(
      nlohmann::json::parse(RunOn(ParseScenario(scenario), true).out)["info"]["elapsed_hours"]
          .get<double>(),
      2.0);
  EXPECT_NE(RunOn(ParseScenario(scenario), false).out.find("Elapsed             2.0 hours\n"),
            std::string::npos);
}

// No device gives 3. Losing the device after one write gives 2, after three writes 1, so the
// status depends on how far the exchange got.
TEST(Dump, ExitStatuses) {
  const std::pair<const char*, int> cases[] = {
      {R"({"devices": []})", 3},
      {R"({"devices": [{"unplug_after_writes": 1}]})", 2},
      {R"({"devices": [{"unplug_after_writes": 3}]})", 1},
      // Never started: still dumped.
      {R"({"devices": [{"info": {"start_time": 10, "first_reading_time": 9}}]})", 0},
  };
  for (const auto& [scenario, status] : cases) {
    const Dump dump = RunOn(ParseScenario(scenario), false);
    EXPECT_EQ(dump.status, status) << scenario;
    // Output is all or nothing: a failed dump leaves standard output empty, so a caller never
    // reads half of one.
    EXPECT_EQ(dump.out.empty(), status != 0) << scenario;
  }
  EXPECT_EQ(RunOn(ParseScenario(R"({"devices": [{"unplug_after_writes": 1}]})"), false).err,
            "Communicate error!\n");
}

}  // namespace
}  // namespace fm
