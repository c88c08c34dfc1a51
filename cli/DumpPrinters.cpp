// The two printers of dump's record.
#include "cli/DumpPrinters.h"

#include <string>

#include "model/Blocks.h"
#include "platform/EscapeControl.h"
#include "record/DumpRecord.h"

namespace fm::cli {

namespace {

// Writes one finished dump record to a stream, either as aligned text or as JSON. The blocks are
// already decoded when the record arrives, so the text printer mostly picks keys, formats their
// values and lays them out in fixed sections; the one conversion left is a zone's raw limit, which
// goes through LimitCelsius. The JSON printer hands the whole record to RecordText. The text form
// depends on the record's exact keys and types: a get of the wrong type throws, and reading an
// absent key of a const object is undefined, so a key renamed in the record must be renamed here
// too.
std::string Celsius(std::int16_t raw) { return ShortPrintf("%+.1f", LimitCelsius(raw)); }

}  // namespace

void PrintDumpText(const nlohmann::ordered_json& d, std::ostream& out) {
  using nlohmann::ordered_json;
  // Values start in one column: the label is filled up to 20 characters, so "Run number" (10) gets
  // 10 spaces. A label of 20 or more gets a single space, which also keeps the unsigned
  // subtraction from wrapping round to a huge count.
  const auto line = [&out](const std::string& label, const std::string& value) {
    out << "  " << label << std::string(label.size() < 20 ? 20 - label.size() : 1, ' ') << value
        << '\n';
  };
  // A time that was never recorded is null in the record and has no members to read, so that case
  // must be answered before the keys are used.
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
  line("Hardware version", ShortPrintf("%02d", info["hardware_version"].get<int>()));
  line("State", std::to_string(info["state"].get<int>()) +
                    (info["violation_recorded"].get<bool>() ? " (violation recorded)" : ""));
  // An indicator that is not started gets one of two reasons: with neither a start nor a first
  // reading there is no start recorded; with either of them present the first reading is taken to
  // lie before the start.
  line("Started", info["started"].get<bool>() ? "yes"
                  : info["start_time"].is_null() && info["first_reading_time"].is_null()
                      ? "no (no start recorded)"
                      : "no (first reading before start)");
  line("Verdict", d["verdict"].is_null() ? "(none)" : d["verdict"].get<std::string>());
  out << "Times\n";
  line("Start", time(info["start_time"]));
  line("First reading", time(info["first_reading_time"]));
  line("Last reading", time(info["last_reading_time"]));
  // The time is printed even when no violation is recorded, and the mark after it tells the reader
  // not to take it for one.
  line("Violation", time(info["violation_time"]) +
                        (info["violation_recorded"].get<bool>() ? "" : "  [not recorded]"));
  line("Elapsed", ShortPrintf("%.1f hours", info["elapsed_hours"].get<double>()));
  out << "Settings\n";
  line("Zones in use", std::to_string(config["zones_in_use"].get<int>()) + " (zone_count " +
                           std::to_string(config["zone_count"].get<int>()) + ")");
  line("Last lower zone", std::to_string(config["last_lower_zone"].get<int>()));
  const ordered_json& normal = config["normal_zone"];
  line("Normal zone", normal.is_null() ? "none"
                                       : ShortPrintf("%+.1f to %+.1f \u00B0C",
                                                     normal["lower_celsius"].get<double>(),
                                                     normal["upper_celsius"].get<double>()));
  line("Logging interval", std::to_string(config["logging_interval_minutes"].get<int>()) + " min");
  const int delay = config["start_delay_minutes"].get<int>();
  line("Start delay", delay == 0 ? "not set" : std::to_string(delay) + " min");
  out << "Zones\n"
      << "  zone  side   limit      counter     allowed: excursions  time       "
         "counted: excursions  total  current  longest  verdict\n";
  // The widths here must match the header's columns: %19d, for example, is as wide as "allowed:
  // excursions". The degree sign stays outside the padded fields because printf counts bytes, and
  // in UTF-8 the sign takes two for one column.
  for (const ordered_json& z : d["zones"]) {
    const std::string allowed_time = z["allowed_unlimited"].get<bool>()
                                         ? "unlimited"
                                         : std::to_string(z["allowed_minutes"].get<int>()) + " min";
    out << ShortPrintf("  %-4d  %-5s  ", z["zone"].get<int>(), z["side"].get<std::string>().c_str())
        << ShortPrintf("%6s", Celsius(z["limit_raw"].get<std::int16_t>()).c_str()) << " \u00B0C  "
        << ShortPrintf("%-10s  ", z["counter"].get<std::string>().c_str())
        << ShortPrintf("%19d  %-9s  ", z["allowed_excursions"].get<int>(), allowed_time.c_str())
        << ShortPrintf("%19d  %5d  %7d  %7d  ", z["excursions"].get<int>(),
                       z["total_minutes"].get<int>(), z["current_minutes"].get<int>(),
                       z["longest_minutes"].get<int>())
        << (z["verdict"].is_null() ? "-" : z["verdict"].get<std::string>()) << '\n';
  }
  out << "Raw blocks (hex)\n";
  line("info", d["raw"]["info"].get<std::string>());
  line("config", d["raw"]["config"].get<std::string>());
  line("counters", d["raw"]["counters"].get<std::string>());
}

void PrintDumpJson(const nlohmann::ordered_json& record, std::ostream& out) {
  out << RecordText(record);
}

}  // namespace fm::cli
