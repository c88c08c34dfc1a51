// Scenario files: defaults, both forms of each block, the built-in run, and the
// rejection of every malformed value with a message naming its key.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "model/Defaults.h"
#include "sim/Scenario.h"
#include "support/ScratchDir.h"

namespace fm {
namespace {

// Turns JSON text or files into a Scenario through ParseScenario and LoadScenario and checks the
// devices that come out. A device carries its info, config and counters as raw bytes, so the tests
// rebuild the structures with BlockFromBytes before reading members, or compare whole blocks with
// BlockToBytes of the default configuration. Bad input has to surface as a ScenarioError, whose
// text is searched for the offending key or the reason. The tests share no state and can run in
// any order.
TEST(Scenario, DefaultsOfAnEmptyDevice) {
  // An empty list is valid and gives no devices, while leaving the key out altogether is refused
  // in the rejection test.
  EXPECT_TRUE(ParseScenario(R"({"devices": []})").devices.empty());
  const Scenario scenario = ParseScenario(R"({"devices": [{}]})");
  ASSERT_EQ(scenario.devices.size(), 1u);
  const ScenarioDevice& d = scenario.devices[0];
  EXPECT_EQ(d.serial_number, L"FM0001");
  EXPECT_EQ(d.info, (std::array<std::uint8_t, 58>{}));
  // Unlike info and counters, which start as zeros, an omitted config is filled from
  // default_config().
  EXPECT_EQ(d.config, BlockToBytes(default_config()));
  EXPECT_EQ(d.counters, (std::array<std::uint8_t, 56>{}));
  EXPECT_FALSE(d.open_fails);
  EXPECT_TRUE(d.silent.empty());
  // The default is also the upper limit: the rejection test refuses 63 as well as 0.
  EXPECT_EQ(d.reply_chunk, 62u);
  EXPECT_EQ(d.reply_delay_ms, 0u);
  EXPECT_FALSE(d.unplug_after_writes);
}

TEST(Scenario, ObjectForms) {
  // Many values sit at the ends of their fields: 4294967295 is 2^32 - 1, 65535 is 2^16 - 1, and
  // -32768 is the lowest signed 16-bit number. A parser that narrowed them wrongly would show
  // here; one step beyond, such as a run_number of 65536, must be refused.
  const Scenario scenario = ParseScenario(R"({"devices": [{
    "serial_number": "Ж-1",
    "info": {"serial": "b4E1", "start_time": 4294967295, "run_number": 65535,
             "first_reading_time": 7, "last_reading_time": 8, "hardware_version": 2,
             "state": 3, "violation_time": 9},
    "config": {"zone_count": 9, "start_delay": 15,
               "zones": [{"limit": -32768}, {}, {"counter_type": 0, "allowed_time": 65535}]},
    "counters": [{}, {"total_minutes": 1, "current_minutes": 2, "longest_minutes": 3,
                      "excursions": 255}],
    "open_fails": true, "silent": [0, 28], "reply_chunk": 1, "reply_delay_ms": 250,
    "unplug_after_writes": 0
  }]})");
  const ScenarioDevice& d = scenario.devices[0];
  // The JSON holds the letter itself, the expected value its escape, so the comparison shows it
  // was decoded into a single wide character.
  EXPECT_EQ(d.serial_number, L"\u0416-1");

  const auto info = BlockFromBytes<device_info_t>(d.info);
  // Exactly four characters are read, so no terminating zero is needed, and their mixed case must
  // survive.
  EXPECT_EQ(std::string(info.serial, 4), "b4E1");
  // Unary plus hands the macro a promoted copy: gtest takes its arguments by reference, and would
  // print an 8-bit member as a character.
  EXPECT_EQ(+info.start_time, 4294967295u);
  EXPECT_EQ(+info.run_number, 65535);
  EXPECT_EQ(+info.first_reading_time, 7u);
  EXPECT_EQ(+info.last_reading_time, 8u);
  EXPECT_EQ(+info.hardware_version, 2);
  EXPECT_EQ(+info.state, 3);
  EXPECT_EQ(+info.violation_time, 9u);

  // Fields not given come from the default configuration, zone by zone.
  const auto config = BlockFromBytes<device_config_t>(d.config);
  const device_config_t defaults = default_config();
  EXPECT_EQ(+config.zone_count, 9);
  EXPECT_EQ(+config.last_lower_zone, +defaults.last_lower_zone);
  EXPECT_EQ(+config.logging_interval, +defaults.logging_interval);
  EXPECT_EQ(+config.start_delay, 15);
  EXPECT_EQ(+config.zones[0].limit, -32768);
  EXPECT_EQ(+config.zones[0].allowed_excursions, +defaults.zones[0].allowed_excursions);
  // The empty object keeps zone 1's place, so the object after it lands in zone 2.
  EXPECT_EQ(std::memcmp(&config.zones[1], &defaults.zones[1], 6), 0);
  EXPECT_EQ(+config.zones[2].limit, +defaults.zones[2].limit);
  EXPECT_EQ(+config.zones[2].counter_type, 0);
  EXPECT_EQ(+config.zones[2].allowed_time, 65535);
  // Only three zones are listed; those past the end of the list keep their defaults too.
  EXPECT_EQ(std::memcmp(&config.zones[7], &defaults.zones[7], 6), 0);

  const auto counters = BlockFromBytes<device_counters_t>(d.counters);
  // An empty counter entry means zeros, as does a zone beyond the list, such as zone 7 below.
  EXPECT_EQ(+counters.zones[0].total_minutes, 0);
  EXPECT_EQ(+counters.zones[1].total_minutes, 1);
  EXPECT_EQ(+counters.zones[1].current_minutes, 2);
  EXPECT_EQ(+counters.zones[1].longest_minutes, 3);
  EXPECT_EQ(+counters.zones[1].excursions, 255);
  EXPECT_EQ(+counters.zones[7].excursions, 0);

  EXPECT_TRUE(d.open_fails);
  // The JSON gives decimal numbers: 28 is 0x1C.
  EXPECT_EQ(d.silent, (std::set<std::uint8_t>{0x00, 0x1C}));
  EXPECT_EQ(d.reply_chunk, 1u);
  EXPECT_EQ(d.reply_delay_ms, 250u);
  EXPECT_EQ(d.unplug_after_writes, 0u);
  // An explicit null leaves the serial number unset, whereas omitting the key gives FM0001.
  EXPECT_FALSE(ParseScenario(R"({"devices": [{"serial_number": null}]})").devices[0].serial_number);
}

TEST(Scenario, HexBlocksFromAFile) {
  const Scenario scenario = LoadScenario(FROSTMARK_TEST_DATA "/sim/hex_blocks.json");
  ASSERT_EQ(scenario.devices.size(), 1u);
  const ScenarioDevice& d = scenario.devices[0];
  EXPECT_EQ(d.info[0], 0x11);  // bytes nothing interprets are kept
  const auto info = BlockFromBytes<device_info_t>(d.info);
  EXPECT_EQ(std::string(info.serial, 4), "C7D2");
  EXPECT_EQ(+info.start_time, 1785571200u);
  EXPECT_EQ(+info.run_number, 3);
  const auto config = BlockFromBytes<device_config_t>(d.config);
  EXPECT_EQ(+config.zone_count, 4);
  EXPECT_EQ(+config.zones[0].limit, -1280);
  EXPECT_EQ(+config.zones[2].allowed_time, 120);
  EXPECT_EQ(+config.start_delay, 30);
  const auto counters = BlockFromBytes<device_counters_t>(d.counters);
  EXPECT_EQ(+counters.zones[2].total_minutes, 120);
  EXPECT_EQ(+counters.zones[2].longest_minutes, 90);
}

TEST(Scenario, RejectsMalformedValuesNamingTheKey) {
  // Each row pairs a text with the fragment its error message must contain, usually the full path
  // with indexes. Unknown keys are refused, so a misspelt one cannot pass unnoticed. The limit
  // 60416 would fit 16 unsigned bits but wrap to 60416 - 65536 = -5120 in the signed field, so it
  // must be rejected, not converted.
  const std::pair<const char*, const char*> cases[] = {
      {R"([])", "devices"},
      {R"({})", "devices"},
      {R"({"devices": {}})", "devices"},
      {R"({"devices": [], "extra": 1})", "extra"},
      {R"({"devices": [[]]})", "devices[0]"},
      {R"({"devices": [{"serial": "FM0001"}]})", "devices[0].serial"},
      {R"({"devices": [{"serial_number": 12}]})", "devices[0].serial_number"},
      {R"({"devices": [{"info": "00 11"}]})", "devices[0].info"},
      {R"({"devices": [{"info": "zz"}]})", "devices[0].info"},
      {R"({"devices": [{"info": 5}]})", "devices[0].info"},
      {R"({"devices": [{"info": {"serial": "ABCDE"}}]})", "devices[0].info.serial"},
      {R"({"devices": [{"info": {"start_time": -1}}]})", "devices[0].info.start_time"},
      {R"({"devices": [{"info": {"run_number": 65536}}]})", "devices[0].info.run_number"},
      {R"({"devices": [{"info": {"state": 1.5}}]})", "devices[0].info.state"},
      {R"({"devices": [{"info": {"state": true}}]})", "devices[0].info.state"},
      {R"({"devices": [{"info": {"colour": 1}}]})", "devices[0].info.colour"},
      {R"({"devices": [{"config": {"zone_count": 256}}]})", "devices[0].config.zone_count"},
      {R"({"devices": [{"config": {"zones": [{},{},{},{},{},{},{},{},{}]}}]})",
       "devices[0].config.zones"},
      {R"({"devices": [{"config": {"zones": [{}, {"limit": 60416}]}}]})",
       "devices[0].config.zones[1].limit"},
      {R"({"devices": [{"config": {"zones": [{"min": 1}]}}]})", "devices[0].config.zones[0].min"},
      {R"({"devices": [{"counters": {}}]})", "devices[0].counters"},
      {R"({"devices": [{"counters": [{"excursions": 256}]}]})",
       "devices[0].counters[0].excursions"},
      {R"({"devices": [{"open_fails": 1}]})", "devices[0].open_fails"},
      {R"({"devices": [{"silent": 0}]})", "devices[0].silent"},
      {R"({"devices": [{"silent": [256]}]})", "devices[0].silent[0]"},
      {R"({"devices": [{"reply_chunk": 0}]})", "devices[0].reply_chunk"},
      {R"({"devices": [{"reply_chunk": 63}]})", "devices[0].reply_chunk"},
      {R"({"devices": [{"reply_delay_ms": -5}]})", "devices[0].reply_delay_ms"},
      {R"({"devices": [{"unplug_after_writes": null}]})", "devices[0].unplug_after_writes"},
      {R"({"devices": [{}, {"reply_chunk": "2"}]})", "devices[1].reply_chunk"},
      {R"({"devices": [], "devices": [{}]})", "devices: given twice"},
      {R"({"devices": [{"reply_chunk": 2, "reply_chunk": 3}]})", "reply_chunk: given twice"},
      {R"({"devices": [{"info": {"state": 1, "state": 2}}]})", "state: given twice"},
  };
  for (const auto& [json, key] : cases) {
    try {
      ParseScenario(json);
      // Records the failure without leaving the loop, so the remaining rows are still tried.
      ADD_FAILURE() << "accepted: " << json;
    } catch (const ScenarioError& error) {
      EXPECT_NE(std::string(error.what()).find(key), std::string::npos)
          << json << " -> " << error.what();
    }
  }
  // Only the exception type is checked from here on.
  EXPECT_THROW(ParseScenario(R"({"devices": [)"), ScenarioError);
  // 1e400 is beyond the largest double, about 1.8e308; it must end as a ScenarioError too, not as
  // infinity or another exception.
  EXPECT_THROW(ParseScenario(R"({"devices": [{"reply_delay_ms": 1e400}]})"), ScenarioError);
  EXPECT_THROW(LoadScenario(FROSTMARK_TEST_DATA "/sim/no-such-file.json"), ScenarioError);
}

// Only a regular file of sensible size is read: a FIFO without a writer, an
// endless device or a huge file is refused at once.
TEST(Scenario, WhatIsNotAScenarioFileIsRefusedAtOnce) {
  const test::ScratchDir dir;
#if defined(_WIN32)
  // Devices stand in for the FIFO and the endless one.
  const std::string fifo = "NUL";
  const std::string endless = "\\\\.\\NUL";
  const std::uint64_t huge_size = std::uint64_t{1} << 30;  // the C runtime's largest here
#else
  const std::string fifo = (dir / "fifo.json").string();
  // Opening a FIFO for reading normally blocks until a writer appears, so a loader that simply
  // opened the path would hang here.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const std::string endless = "/dev/zero";
  const std::uint64_t huge_size = std::uint64_t{1} << 40;
#endif
  const std::string huge = (dir / "huge.json").string();
  // The temporary stream closes at the end of this statement, so the text is written before the
  // file is resized. The text is a valid scenario, which leaves the size as the reason for
  // refusal.
  std::ofstream(huge) << R"({"devices": []})";
  // Growing the file pads it with zeros, without the test having to write 2^40 bytes itself.
  std::filesystem::resize_file(huge, huge_size);
  const std::pair<std::string, const char*> cases[] = {
      {fifo, "Not a regular file"},
      {endless, "Not a regular file"},
      {dir.path().string(), "Not a regular file"},
      {huge, "larger than 4 MiB"},
  };
  for (const auto& [path, reason] : cases) {
    try {
      LoadScenario(path);
      ADD_FAILURE() << "accepted: " << path;
    } catch (const ScenarioError& error) {
      EXPECT_NE(std::string(error.what()).find(reason), std::string::npos)
          << path << " -> " << error.what();
    }
  }
}

TEST(Scenario, BuiltinIsAThirtyDayRunWithOneZoneInViolation) {
  // LoadScenario takes this word as the name of the built-in run, not as a path.
  const Scenario scenario = LoadScenario("builtin");
  ASSERT_EQ(scenario.devices.size(), 1u);
  const ScenarioDevice& d = scenario.devices[0];
  const auto info = BlockFromBytes<device_info_t>(d.info);
  const auto config = BlockFromBytes<device_config_t>(d.config);
  const auto counters = BlockFromBytes<device_counters_t>(d.counters);
  EXPECT_TRUE(WasStarted(info));
  // 30 * 86400 = 2592000 seconds between the first and last reading.
  EXPECT_EQ(info.last_reading_time - info.first_reading_time, 30u * 86400u);
  EXPECT_EQ(d.config, BlockToBytes(default_config()));
  int violations = 0;
  // Only zones in use are judged, each configuration against its own counter; one out of order
  // adds 1.
  for (int z = 0; z < ZonesInUse(config); ++z) {
    violations +=
        ZoneInOrder(ZoneConfig(config, z), ZoneCounter(config, counters.zones, z)) ? 0 : 1;
  }
  EXPECT_EQ(violations, 1);
  // The state and violation time are stored apart from the counters, so they are checked to tell
  // the same story: a violation strictly inside the run.
  EXPECT_EQ(+info.state, kStateViolation);
  EXPECT_GT(+info.violation_time, +info.first_reading_time);
  EXPECT_LT(+info.violation_time, +info.last_reading_time);
}

}  // namespace
}  // namespace fm
