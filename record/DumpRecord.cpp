// The record dump prints.
#include "record/DumpRecord.h"

#include "model/Blocks.h"
#include "model/Experiment.h"
#include "platform/Hex.h"
#include "platform/TextConversion.h"

namespace fm {

namespace {

using nlohmann::ordered_json;

// ISO 8601 with the offset: 2026-10-05T09:42:00+02:00, or ...Z for UTC.
std::string Iso(const LocalTime& t, bool utc) {
  std::string text = ShortPrintf("%04d-%02d-%02dT%02d:%02d:%02d", t.year, t.month, t.day, t.hour,
                                 t.minute, t.second);
  if (utc) return text + "Z";
  const long offset = t.utc_offset < 0 ? -t.utc_offset : t.utc_offset;
  return text + ShortPrintf("%c%02ld:%02ld", t.utc_offset < 0 ? '-' : '+', offset / 3600,
                            offset % 3600 / 60);
}

// Bytes a terminal or JSON can carry: printable ASCII, others as \xNN.
std::string Printable(const char* bytes, std::size_t size) {
  std::string text;
  for (std::size_t i = 0; i < size; ++i) {
    const auto c = static_cast<unsigned char>(bytes[i]);
    text +=
        c >= 0x20 && c < 0x7F ? std::string(1, static_cast<char>(c)) : ShortPrintf("\\x%02X", c);
  }
  return text;
}

// The hex form a scenario file takes, so a dump can seed a simulated indicator.
template <IndicatorBlock Block>
std::string Hex(const Block& block) {
  return HexBytes(BlockToBytes(block), 8);
}

}  // namespace

ordered_json DumpRecord(const IndicatorBlocks& blocks, const LocaleClock& clock) {
  const device_info_t& info = blocks.info;
  const device_config_t& config = blocks.config;
  const device_counters_t& counters = blocks.counters;

  // 0 is a time the indicator never recorded, not 1970.
  const auto time = [&](std::uint32_t t) {
    if (t == 0) return ordered_json(nullptr);
    return ordered_json{
        {"unix", t}, {"utc", Iso(ToUtc(t), true)}, {"local", Iso(clock.ToLocal(t), false)}};
  };
  // An indicator never started has measured nothing: it gets no verdict.
  const bool started = WasStarted(info);
  const auto verdict = [started](bool in_order) {
    if (!started) return ordered_json(nullptr);
    return ordered_json(in_order ? "OK" : "VIOLATION");
  };
  const std::uint32_t first = info.first_reading_time;
  const std::uint32_t last = info.last_reading_time;

  ordered_json zones = ordered_json::array();
  for (int z = 0; z < ZonesInUse(config); ++z) {
    const zone_config_t zone = ZoneConfig(config, z);
    const zone_counter_t counter = ZoneCounter(config, counters.zones, z);
    const bool in_order = ZoneInOrder(zone, counter);
    zones.push_back({
        {"zone", z},
        {"side", IsLowerZone(config, z) ? "below" : "above"},
        {"limit_raw", zone.limit},
        {"limit_celsius", LimitCelsius(zone.limit)},
        {"counter_type", zone.counter_type},
        {"counter", zone.counter_type == 0 ? "cumulative" : "resettable"},
        {"allowed_excursions", zone.allowed_excursions},
        {"allowed_minutes", zone.allowed_time},
        {"allowed_unlimited", zone.allowed_time == kUnlimitedTime},
        {"excursions", counter.excursions},
        {"total_minutes", counter.total_minutes},
        {"current_minutes", counter.current_minutes},
        {"longest_minutes", counter.longest_minutes},
        {"judged_minutes", JudgedMinutes(zone, counter)},
        {"verdict", verdict(in_order)},
    });
  }
  ordered_json normal = nullptr;
  if (HasNormalZone(config)) {
    const NormalRange range = NormalZoneRange(config);
    normal = {{"lower_celsius", LimitCelsius(range.lower)},
              {"upper_celsius", LimitCelsius(range.upper)}};
  }

  ordered_json dump;
  dump["schema"] = 1;  // raised when a key changes its meaning or goes away
  dump["hid_serial_number"] =
      blocks.hid_serial ? ordered_json(WideToUtf8(*blocks.hid_serial)) : ordered_json(nullptr);
  dump["info"] = {
      {"serial", Printable(info.serial, sizeof info.serial)},
      {"run_number", info.run_number},
      {"hardware_version", info.hardware_version},
      {"state", info.state},
      {"violation_recorded", info.state == kStateViolation},
      {"started", started},
      {"start_time", time(info.start_time)},
      {"first_reading_time", time(first)},
      {"last_reading_time", time(last)},
      {"violation_time", time(info.violation_time)},
      // As the report shows it: across a wrap of the 32-bit clock.
      {"elapsed_hours", ElapsedSeconds(first, last) / 3600.0},
  };
  dump["config"] = {
      {"zone_count", config.zone_count},
      {"zones_in_use", ZonesInUse(config)},
      {"last_lower_zone", config.last_lower_zone},
      {"normal_zone", normal},
      {"logging_interval_minutes", config.logging_interval},
      {"start_delay_minutes", config.start_delay},
  };
  dump["zones"] = zones;
  dump["verdict"] =
      verdict(!AnyZoneInViolation(config, counters.zones) && info.state != kStateViolation);
  dump["raw"] = {{"info", Hex(info)}, {"config", Hex(config)}, {"counters", Hex(counters)}};
  return dump;
}

std::string RecordText(const ordered_json& record) {
  // Bytes that are no UTF-8 (none a record makes) become U+FFFD instead of an exception.
  return record.dump(2, ' ', false, ordered_json::error_handler_t::replace) + '\n';
}

}  // namespace fm
