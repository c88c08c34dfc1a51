// The dump command: read the indicator through the job, as the report does, and
// describe its blocks.
#include "cli/CommandDump.h"

#include <chrono>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/Job.h"
#include "cli/ExitStatus.h"
#include "device/Device.h"
#include "model/Blocks.h"
#include "model/Experiment.h"
#include "platform/EscapeControl.h"
#include "platform/HeadlessUserServices.h"
#include "platform/TextConversion.h"

namespace fm::cli {

namespace {

using nlohmann::ordered_json;

std::string Printf(const char* format, auto... values) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, format, values...);
  return buffer;
}

LocalTime Utc(std::uint32_t unix_time) {
  using namespace std::chrono;
  const sys_seconds t{seconds{unix_time}};
  const auto day = floor<days>(t);
  const year_month_day date{day};
  const hh_mm_ss time{t - day};
  return {static_cast<int>(date.year()),
          static_cast<int>(unsigned{date.month()}),
          static_cast<int>(unsigned{date.day()}),
          static_cast<int>(time.hours().count()),
          static_cast<int>(time.minutes().count()),
          static_cast<int>(time.seconds().count()),
          0};
}

// ISO 8601 with the offset: 2026-10-05T09:42:00+02:00, or ...Z for UTC.
std::string Iso(const LocalTime& t, bool utc) {
  std::string text =
      Printf("%04d-%02d-%02dT%02d:%02d:%02d", t.year, t.month, t.day, t.hour, t.minute, t.second);
  if (utc) return text + "Z";
  const long offset = t.utc_offset < 0 ? -t.utc_offset : t.utc_offset;
  return text +
         Printf("%c%02ld:%02ld", t.utc_offset < 0 ? '-' : '+', offset / 3600, offset % 3600 / 60);
}

// Bytes a terminal or JSON can carry: printable ASCII, others as \xNN.
std::string Printable(const char* bytes, std::size_t size) {
  std::string text;
  for (std::size_t i = 0; i < size; ++i) {
    const auto c = static_cast<unsigned char>(bytes[i]);
    text += c >= 0x20 && c < 0x7F ? std::string(1, static_cast<char>(c)) : Printf("\\x%02X", c);
  }
  return text;
}

// The hex form a scenario file takes, so a dump can seed a simulated indicator.
template <IndicatorBlock Block>
std::string Hex(const Block& block) {
  const BlockBytes<Block> bytes = BlockToBytes(block);
  std::string text;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (i != 0 && i % 8 == 0) text += ' ';
    text += Printf("%02x", bytes[i]);
  }
  return text;
}

std::string Celsius(std::int16_t raw) { return Printf("%+.1f", LimitCelsius(raw)); }

// Everything printed, decoded once for both forms.
ordered_json Decode(const IndicatorBlocks& blocks, const LocaleClock& clock) {
  const device_info_t& info = blocks.info;
  const device_config_t& config = blocks.config;
  const device_counters_t& counters = blocks.counters;

  // 0 is a time the indicator never recorded, not 1970.
  const auto time = [&](std::uint32_t t) {
    if (t == 0) return ordered_json(nullptr);
    return ordered_json{
        {"unix", t}, {"utc", Iso(Utc(t), true)}, {"local", Iso(clock.ToLocal(t), false)}};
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

void PrintText(const ordered_json& d, std::ostream& out) {
  const auto line = [&out](const std::string& label, const std::string& value) {
    out << "  " << label << std::string(label.size() < 20 ? 20 - label.size() : 1, ' ') << value
        << '\n';
  };
  const auto time = [](const ordered_json& t) {
    if (t.is_null()) return std::string("(none)");
    return t["utc"].get<std::string>() + "  local " + t["local"].get<std::string>() + "  (" +
           std::to_string(t["unix"].get<std::uint32_t>()) + ")";
  };
  const ordered_json& info = d["info"];
  const ordered_json& config = d["config"];
  out << "Indicator\n";
  line("HID serial number", d["hid_serial_number"].is_null()
                                ? "(none)"
                                : EscapeControl(d["hid_serial_number"].get<std::string>()));
  line("Serial", info["serial"].get<std::string>());
  line("Run number", std::to_string(info["run_number"].get<int>()));
  line("Hardware version", Printf("%02d", info["hardware_version"].get<int>()));
  line("State", std::to_string(info["state"].get<int>()) +
                    (info["violation_recorded"].get<bool>() ? " (violation recorded)" : ""));
  line("Started", info["started"].get<bool>() ? "yes" : "no (first reading before start)");
  line("Verdict", d["verdict"].is_null() ? "(none)" : d["verdict"].get<std::string>());
  out << "Times\n";
  line("Start", time(info["start_time"]));
  line("First reading", time(info["first_reading_time"]));
  line("Last reading", time(info["last_reading_time"]));
  line("Violation", time(info["violation_time"]) +
                        (info["violation_recorded"].get<bool>() ? "" : "  [not recorded]"));
  line("Elapsed", Printf("%.1f hours", info["elapsed_hours"].get<double>()));
  out << "Settings\n";
  line("Zones in use", std::to_string(config["zones_in_use"].get<int>()) + " (zone_count " +
                           std::to_string(config["zone_count"].get<int>()) + ")");
  line("Last lower zone", std::to_string(config["last_lower_zone"].get<int>()));
  const ordered_json& normal = config["normal_zone"];
  line("Normal zone", normal.is_null()
                          ? "none"
                          : Printf("%+.1f to %+.1f \u00B0C", normal["lower_celsius"].get<double>(),
                                   normal["upper_celsius"].get<double>()));
  line("Logging interval", std::to_string(config["logging_interval_minutes"].get<int>()) + " min");
  const int delay = config["start_delay_minutes"].get<int>();
  line("Start delay", delay == 0 ? "not set" : std::to_string(delay) + " min");
  out << "Zones\n"
      << "  zone  side   limit      counter     allowed: excursions  time       "
         "counted: excursions  total  current  longest  verdict\n";
  for (const ordered_json& z : d["zones"]) {
    const std::string allowed_time = z["allowed_unlimited"].get<bool>()
                                         ? "unlimited"
                                         : std::to_string(z["allowed_minutes"].get<int>()) + " min";
    out << Printf("  %-4d  %-5s  ", z["zone"].get<int>(), z["side"].get<std::string>().c_str())
        << Printf("%6s", Celsius(z["limit_raw"].get<std::int16_t>()).c_str()) << " \u00B0C  "
        << Printf("%-10s  ", z["counter"].get<std::string>().c_str())
        << Printf("%19d  %-9s  ", z["allowed_excursions"].get<int>(), allowed_time.c_str())
        << Printf("%19d  %5d  %7d  %7d  ", z["excursions"].get<int>(),
                  z["total_minutes"].get<int>(), z["current_minutes"].get<int>(),
                  z["longest_minutes"].get<int>())
        << (z["verdict"].is_null() ? "-" : z["verdict"].get<std::string>()) << '\n';
  }
  out << "Raw blocks (hex)\n";
  line("info", d["raw"]["info"].get<std::string>());
  line("config", d["raw"]["config"].get<std::string>());
  line("counters", d["raw"]["counters"].get<std::string>());
}

}  // namespace

int RunDump(HidBus& hid, const JobRequest& request, bool json, const LocaleClock& clock,
            std::ostream& out, std::ostream& err) {
  HeadlessUserServices user(err);
  const JobOutcome outcome = HeadlessJob(user, clock, &hid, request).Run();
  // main turns it into the internal-error status like any other escaped error.
  if (!outcome.error.empty()) throw std::runtime_error(outcome.error);
  if (!outcome.indicator) {
    err << outcome.message << '\n';
    return outcome.result_code;
  }
  const ordered_json dump = Decode(*outcome.indicator, clock);
  if (json) {
    out << dump.dump(2) << '\n';
  } else {
    PrintText(dump, out);
  }
  out.flush();
  return kExitOk;
}

}  // namespace fm::cli
