// The block layouts against hand-made reply bytes, the zone model's reading of
// entries not in use, the verdict rule at its boundaries and the defaults.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "model/Blocks.h"
#include "model/Defaults.h"

namespace fm {
namespace {

// The size check must come first: a span of fixed extent built over a vector of another length is
// undefined behaviour. On a mismatch the test is marked failed but keeps running, with an all-zero
// block.
template <IndicatorBlock Block>
Block From(const std::vector<std::uint8_t>& bytes) {
  if (bytes.size() != sizeof(Block)) {
    ADD_FAILURE() << bytes.size() << " bytes for a block of " << sizeof(Block);
    return {};
  }
  return BlockFromBytes<Block>(
      std::span<const std::uint8_t, sizeof(Block)>(bytes.data(), sizeof(Block)));
}

// Puts value little-endian at offset.
void Put(std::vector<std::uint8_t>& bytes, std::size_t offset, std::uint64_t value, int size) {
  // The cast keeps the low byte of each shift, so 0x0102 with size 2 is stored as 02 01. The
  // vector never grows: offset + size must lie within it.
  for (int i = 0; i < size; ++i) bytes[offset + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

TEST(Blocks, InfoFieldsAtTheirOffsets) {
  std::vector<std::uint8_t> bytes(58, 0xAA);  // uninterpreted bytes stay as they are
  // Four letters fill bytes 4 to 7 with no terminator, and the start time follows at once. That is
  // why the check below builds its string with an explicit length.
  std::memcpy(&bytes[4], "Ab3Z", 4);
  Put(bytes, 8, 1791186120, 4);
  Put(bytes, 12, 0x0102, 2);
  Put(bytes, 14, 0xFEDCBA98, 4);  // odd offsets: unaligned in any buffer
  Put(bytes, 18, 1793778180, 4);
  bytes[44] = 7;
  bytes[45] = 3;
  Put(bytes, 54, 0x11223344, 4);
  const auto info = From<device_info_t>(bytes);
  EXPECT_EQ(std::string(info.serial, 4), "Ab3Z");
  // The unary plus hands the macro a plain value instead of a reference into the packed bytes, and
  // makes one-byte fields print as numbers.
  EXPECT_EQ(+info.start_time, 1791186120u);
  EXPECT_EQ(+info.run_number, 0x0102);
  EXPECT_EQ(+info.first_reading_time, 0xFEDCBA98u);
  EXPECT_EQ(+info.last_reading_time, 1793778180u);
  EXPECT_EQ(+info.hardware_version, 7);
  EXPECT_EQ(+info.state, 3);
  EXPECT_EQ(+info.violation_time, 0x11223344u);
  EXPECT_EQ(info.reserved_22[0], 0xAA);
  EXPECT_EQ(info.reserved_46[7], 0xAA);
}

// Zone z starts at byte 3 + 6 * z: limit in two bytes, counter type, allowed excursions, allowed
// time in two bytes. Zone 7 thus fills bytes 45 to 50.
TEST(Blocks, ConfigZonesWithSignedLimitsAtOddOffsets) {
  std::vector<std::uint8_t> bytes(56, 0);
  bytes[1] = 3;
  bytes[2] = 1;
  // Limits are signed 1/256 °C: 0xEC00 is 60416 - 65536 = -5120, and -5120 / 256 = -20.0.
  Put(bytes, 3, 0xEC00, 2);  // zone 0: -20.0
  bytes[5] = 1;
  bytes[6] = 4;
  Put(bytes, 7, 0xFFFF, 2);
  Put(bytes, 9, 0xFF80, 2);  // zone 1: -0.5
  Put(bytes, 13, 90, 2);
  // Written although the count says 3: the block carries all eight entries, and reading
  // config.zones directly ignores the count.
  Put(bytes, 45, 0x0200, 2);  // zone 7: +2.0
  Put(bytes, 49, 0x1234, 2);
  bytes[51] = 10;
  Put(bytes, 53, 0x0080, 2);
  bytes[55] = 15;
  const auto config = From<device_config_t>(bytes);
  EXPECT_EQ(+config.zone_count, 3);
  EXPECT_EQ(+config.last_lower_zone, 1);
  EXPECT_EQ(+config.zones[0].limit, -5120);
  EXPECT_DOUBLE_EQ(LimitCelsius(config.zones[0].limit), -20.0);
  EXPECT_EQ(+config.zones[0].counter_type, 1);
  EXPECT_EQ(+config.zones[0].allowed_excursions, 4);
  EXPECT_EQ(+config.zones[0].allowed_time, kUnlimitedTime);
  EXPECT_DOUBLE_EQ(LimitCelsius(config.zones[1].limit), -0.5);
  EXPECT_EQ(+config.zones[1].allowed_time, 90);
  EXPECT_DOUBLE_EQ(LimitCelsius(config.zones[7].limit), 2.0);
  EXPECT_EQ(+config.zones[7].allowed_time, 0x1234);
  EXPECT_EQ(+config.logging_interval, 10);
  EXPECT_EQ(+config.reserved_53, 128);
  EXPECT_EQ(+config.start_delay, 15);
}

// Three 16-bit fields and one byte make 7, and eight records fill the 56 bytes exactly. Padding
// each record to 8 would give 64 and fail in From. The separate number ranges expose swapped
// fields or records.
TEST(Blocks, CounterRecordsEverySevenBytes) {
  std::vector<std::uint8_t> bytes(56, 0);
  for (int i = 0; i < 8; ++i) {
    Put(bytes, 7 * i, 1000 + i, 2);
    Put(bytes, 7 * i + 2, 2000 + i, 2);
    Put(bytes, 7 * i + 4, 3000 + i, 2);
    bytes[7 * i + 6] = static_cast<std::uint8_t>(40 + i);
  }
  const auto counters = From<device_counters_t>(bytes);
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(+counters.zones[i].total_minutes, 1000 + i);
    EXPECT_EQ(+counters.zones[i].current_minutes, 2000 + i);
    EXPECT_EQ(+counters.zones[i].longest_minutes, 3000 + i);
    EXPECT_EQ(+counters.zones[i].excursions, 40 + i);
  }
}

// No field that the tests read is zero here, so a zero result must come from the zone model and
// not from the block.
device_counters_t CountersAll(std::uint16_t minutes) {
  device_counters_t counters{};
  for (auto& record : counters.zones) record = {minutes, minutes, minutes, 1};
  return counters;
}

TEST(ZoneModel, EntriesNotInUseReadAsZero) {
  device_config_t config = default_config();
  const device_counters_t counters = CountersAll(5);

  config.zone_count = 0;
  EXPECT_EQ(ZonesInUse(config), 0);
  // Runs from one below the first entry to one past the last: an index outside the array must give
  // zeros, too.
  for (int z = -1; z <= 8; ++z) {
    EXPECT_EQ(+ZoneConfig(config, z).limit, 0) << z;
    EXPECT_EQ(+ZoneConfig(config, z).allowed_time, 0) << z;
    EXPECT_EQ(+ZoneCounter(config, counters.zones, z).total_minutes, 0) << z;
  }

  config.zone_count = 7;
  // Entry 6 is the last in use with a count of 7; 11520 / 256 = 45.0 °C.
  EXPECT_EQ(+ZoneConfig(config, 6).limit, 11520);
  EXPECT_EQ(+ZoneCounter(config, counters.zones, 6).excursions, 1);
  EXPECT_EQ(+ZoneConfig(config, 7).limit, 0);  // present in the block, not in use
  EXPECT_EQ(+ZoneCounter(config, counters.zones, 7).longest_minutes, 0);
}

TEST(ZoneModel, ZoneCountAboveEightIsLimitedToEight) {
  device_config_t config = default_config();
  config.zone_count = 200;
  EXPECT_EQ(ZonesInUse(config), 8);
  EXPECT_EQ(+ZoneConfig(config, 7).limit, 14080);
  EXPECT_EQ(+ZoneConfig(config, 8).limit, 0);
  EXPECT_EQ(+ZoneConfig(config, 199).limit, 0);
}

// The normal range runs from the limit of the last lower zone to the limit of the entry after it:
// by default entry 2 (512, 2.0 °C) to entry 3 (2048, 8.0 °C).
TEST(ZoneModel, NormalRange) {
  device_config_t config = default_config();
  ASSERT_TRUE(HasNormalZone(config));
  EXPECT_EQ(NormalZoneRange(config).lower, 512);
  EXPECT_EQ(NormalZoneRange(config).upper, 2048);
  EXPECT_TRUE(IsLowerZone(config, 2));
  EXPECT_FALSE(IsLowerZone(config, 3));

  // Every entry lower: the upper end is the entry after the last, not in use.
  config.last_lower_zone = 6;
  // Entry 7 holds 14080 in the block, but with a count of 7 it is not in use, so the upper end
  // reads as 0.
  ASSERT_TRUE(HasNormalZone(config));
  EXPECT_EQ(NormalZoneRange(config).lower, 11520);
  EXPECT_EQ(NormalZoneRange(config).upper, 0);

  // Eight zones, all lower: entry 8 does not exist and reads as 0.
  config.zone_count = 9;
  config.last_lower_zone = 7;
  ASSERT_TRUE(HasNormalZone(config));
  EXPECT_EQ(NormalZoneRange(config).lower, 14080);
  EXPECT_EQ(NormalZoneRange(config).upper, 0);

  // The last lower zone is still 7, which is no longer an entry in use, so there is no normal
  // zone.
  config.zone_count = 7;
  EXPECT_FALSE(HasNormalZone(config));
}

TEST(ZoneModel, VerdictAtItsBoundaries) {
  struct Case {
    const char* what;
    std::uint8_t counter_type;
    std::uint8_t allowed_excursions;
    std::uint16_t allowed_time;
    std::uint16_t total, longest;
    std::uint8_t excursions;
    bool in_order;
  };
  // An allowance is broken only when exceeded: 60 minutes of 60 pass, 61 fail. The time cases
  // allow 255 excursions and count one, so that only time can decide them, save where time is
  // unlimited.
  const Case cases[] = {
      {"nothing counted", 0, 0, 0, 0, 0, 0, true},
      {"time equal to the allowance", 0, 255, 60, 60, 0, 1, true},
      {"one minute over", 0, 255, 60, 61, 0, 1, false},
      {"allowed time 0, one minute", 0, 255, 0, 1, 0, 1, false},
      {"excursions equal to the allowance", 0, 3, 60, 0, 0, 3, true},
      {"one excursion over", 0, 3, 60, 0, 0, 4, false},
      {"no excursion allowed, one made", 1, 0, kUnlimitedTime, 0, 0, 1, false},
      {"unlimited never fails on time", 0, 255, kUnlimitedTime, 0xFFFF, 0xFFFF, 1, true},
      {"cumulative judged by the total", 0, 255, 60, 90, 10, 1, false},
      {"resettable judged by the longest", 1, 255, 60, 90, 10, 1, true},
      {"any non-zero type is resettable", 7, 255, 60, 10, 61, 1, false},
  };
  for (const Case& c : cases) {
    const zone_config_t zone{512, c.counter_type, c.allowed_excursions, c.allowed_time};
    const zone_counter_t counter{c.total, 0, c.longest, c.excursions};
    EXPECT_EQ(ZoneInOrder(zone, counter), c.in_order) << c.what;
  }
  // Type 0 is judged by the total, 90, and type 1 by the longest, 10. The current 5 minutes are
  // chosen by neither.
  EXPECT_EQ(JudgedMinutes({0, 0, 0, 0}, {90, 5, 10, 1}), 90);
  EXPECT_EQ(JudgedMinutes({0, 1, 0, 0}, {90, 5, 10, 1}), 10);
}

TEST(ZoneModel, AnyZoneInViolationLooksOnlyAtZonesInUse) {
  device_config_t config = default_config();  // zone 0 allows no excursion
  device_counters_t counters{};
  EXPECT_FALSE(AnyZoneInViolation(config, counters.zones));
  counters.zones[7].excursions = 1;  // entry 7 allows none either, but is not in use
  EXPECT_FALSE(AnyZoneInViolation(config, counters.zones));
  config.zone_count = 200;  // limited to eight: entry 7 now counts
  EXPECT_TRUE(AnyZoneInViolation(config, counters.zones));
  config.zone_count = 7;
  // With the count back at 7, entry 7 drops out again, so only zone 0 can cause this violation.
  counters.zones[0].excursions = 1;
  EXPECT_TRUE(AnyZoneInViolation(config, counters.zones));
  config.zone_count = 0;
  EXPECT_FALSE(AnyZoneInViolation(config, counters.zones));
}

// The start itself counts as started, one second earlier does not. A first reading of 0 needs its
// own rule, since 0 against a start of 0 would otherwise pass as equal.
TEST(ZoneModel, StartedUnlessTheFirstReadingPrecedesTheStart) {
  device_info_t info{};
  EXPECT_FALSE(WasStarted(info));  // nothing recorded: never started
  info.first_reading_time = 1791186120;
  EXPECT_TRUE(WasStarted(info));  // a start of 0 with a reading: started at some time
  info.start_time = 1791186120;
  info.first_reading_time = 1791186120;
  EXPECT_TRUE(WasStarted(info));
  info.first_reading_time = 1791186119;
  EXPECT_FALSE(WasStarted(info));
  // Taken as signed this would be -1, earlier than 5, and the device would wrongly count as
  // started.
  info.start_time = 0xFFFFFFFF;  // unsigned: nothing is later
  info.first_reading_time = 5;
  EXPECT_FALSE(WasStarted(info));
}

TEST(Defaults, FactoryConfiguration) {
  const device_config_t config = default_config();
  const BlockBytes<device_config_t> bytes = BlockToBytes(config);
  EXPECT_EQ(bytes[0], 0);
  EXPECT_EQ(bytes[1], 7);
  EXPECT_EQ(bytes[2], 2);
  EXPECT_EQ(bytes[51], 1);
  EXPECT_EQ(bytes[52], 5);
  EXPECT_EQ(bytes[53], 128);
  EXPECT_EQ(bytes[54], 0);
  EXPECT_EQ(bytes[55], 0);
  // Rows are in block byte order, low byte first: in row 3, 00 08 is 2048 (8.0 °C) and 40 0B is
  // 2880 minutes. Row 7 is filled as well, though the count of 7 leaves it out of use.
  const std::uint8_t zones[8][6] = {
      {0x00, 0xEC, 1, 0, 0x00, 0x00},   {0x80, 0xFF, 1, 255, 60, 0},
      {0x00, 0x02, 1, 255, 0xFF, 0xFF}, {0x00, 0x08, 0, 255, 0x40, 0x0B},
      {0x00, 0x14, 0, 255, 0xB0, 0x04}, {0x00, 0x1E, 0, 255, 0x58, 0x02},
      {0x00, 0x2D, 0, 255, 60, 0},      {0x00, 0x37, 0, 0, 0, 0},
  };
  for (int z = 0; z < 8; ++z) {
    EXPECT_EQ(std::memcmp(bytes.data() + 3 + 6 * z, zones[z], 6), 0) << "zone " << z;
  }
}

}  // namespace
}  // namespace fm
