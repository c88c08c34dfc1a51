// The indicator's three blocks as it sends them: packed little-endian structures
// laid over the reply bytes, and the zone model every consumer reads them through.
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <span>
#include <type_traits>

namespace fm {

static_assert(std::endian::native == std::endian::little,
              "the blocks are read in place; a big-endian target needs byte swapping");

// Fields of a packed structure may stand at odd offsets: read them by value (or
// through the accessors below), never bind a reference or a pointer to one.
#pragma pack(push, 1)

struct device_info_t {
  std::uint8_t reserved_0[4];
  char serial[4];  // four characters, not terminated
  std::uint32_t start_time;
  std::uint16_t run_number;
  std::uint32_t first_reading_time;
  std::uint32_t last_reading_time;
  std::uint8_t reserved_22[22];
  std::uint8_t hardware_version;
  std::uint8_t state;  // kStateViolation: a violation was recorded
  std::uint8_t reserved_46[8];
  std::uint32_t violation_time;  // meaningful only while state is kStateViolation
};

struct zone_config_t {
  std::int16_t limit;         // 1/256 degrees Celsius
  std::uint8_t counter_type;  // 0 cumulative, anything else resettable
  std::uint8_t allowed_excursions;
  std::uint16_t allowed_time;  // minutes; kUnlimitedTime admits any time
};

struct device_config_t {
  std::uint8_t reserved_0;
  std::uint8_t zone_count;  // read through ZonesInUse: the block has room for 8
  std::uint8_t last_lower_zone;
  zone_config_t zones[8];
  std::uint8_t logging_interval;  // minutes
  std::uint8_t reserved_52;
  std::uint16_t reserved_53;
  std::uint8_t start_delay;  // minutes, 0 when none is set
};

struct zone_counter_t {
  std::uint16_t total_minutes;
  std::uint16_t current_minutes;
  std::uint16_t longest_minutes;
  std::uint8_t excursions;
};

struct device_counters_t {
  zone_counter_t zones[8];
};

#pragma pack(pop)

static_assert(sizeof(device_info_t) == 58);
static_assert(sizeof(zone_config_t) == 6);
static_assert(sizeof(device_config_t) == 56);
static_assert(sizeof(zone_counter_t) == 7);
static_assert(sizeof(device_counters_t) == 56);
static_assert(offsetof(device_info_t, first_reading_time) == 14);
static_assert(offsetof(device_info_t, hardware_version) == 44);
static_assert(offsetof(device_info_t, violation_time) == 54);
static_assert(offsetof(device_config_t, zones) == 3);
static_assert(offsetof(device_config_t, logging_interval) == 51);
static_assert(offsetof(device_config_t, start_delay) == 55);
static_assert(std::is_trivially_copyable_v<device_info_t> &&
              std::is_trivially_copyable_v<device_config_t> &&
              std::is_trivially_copyable_v<device_counters_t>);

// The three blocks the indicator sends, each as the bytes of its reply and back:
// packed, trivially copyable and little-endian here, so a bit copy is exact.
template <typename T>
concept IndicatorBlock = std::same_as<T, device_info_t> || std::same_as<T, device_config_t> ||
    std::same_as<T, device_counters_t>;

template <IndicatorBlock Block>
using BlockBytes = std::array<std::uint8_t, sizeof(Block)>;

template <IndicatorBlock Block>
BlockBytes<Block> BlockToBytes(const Block& block) {
  return std::bit_cast<BlockBytes<Block>>(block);
}

template <IndicatorBlock Block>
Block BlockFromBytes(std::span<const std::uint8_t, sizeof(Block)> bytes) {
  BlockBytes<Block> copy;
  std::copy(bytes.begin(), bytes.end(), copy.begin());
  return std::bit_cast<Block>(copy);
}

inline constexpr int kMaxZones = 8;
inline constexpr std::uint8_t kStateViolation = 3;
inline constexpr std::uint16_t kUnlimitedTime = 0xFFFF;

// The zone model. A configuration may claim more than eight zones; only eight
// exist, so the count is limited to 8. An entry not in use (index at or above
// the count, or outside 0..7) reads as all zeros, and so does its counter record.
int ZonesInUse(const device_config_t& config);
zone_config_t ZoneConfig(const device_config_t& config, int zone);
zone_counter_t ZoneCounter(const device_config_t& config,
                           std::span<const zone_counter_t, kMaxZones> counters, int zone);

// Entries 0..last_lower_zone cover the temperatures below their limit; the
// others those at or above it.
bool IsLowerZone(const device_config_t& config, int zone);

// The normal range lies between the limits of entries last_lower_zone and
// last_lower_zone + 1; it exists only when last_lower_zone is an entry in use.
bool HasNormalZone(const device_config_t& config);
struct NormalRange {
  std::int16_t lower;  // inclusive
  std::int16_t upper;  // exclusive; 0 when that entry is not in use
};
NormalRange NormalZoneRange(const device_config_t& config);

// Degrees Celsius of a raw limit.
constexpr double LimitCelsius(std::int16_t raw) { return raw / 256.0; }

// The time a zone is judged by: its total for a cumulative counter, its longest
// excursion for a resettable one.
std::uint16_t JudgedMinutes(const zone_config_t& zone, const zone_counter_t& counter);

// In order when neither the excursions nor the judged time exceed what the zone
// allows (equal is still in order).
bool ZoneInOrder(const zone_config_t& zone, const zone_counter_t& counter);

// True when a zone in use is not in order: the indicator is then in violation
// whatever its own state says.
bool AnyZoneInViolation(const device_config_t& config,
                        std::span<const zone_counter_t, kMaxZones> counters);

// The indicator counts as started unless its first reading precedes its start,
// or neither a start nor a first reading was recorded (both 0).
bool WasStarted(const device_info_t& info);

}  // namespace fm
