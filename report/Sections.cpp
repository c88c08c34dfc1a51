// The section texts of the report.
#include "report/Sections.h"

#include <cstring>

#include "report/Encoding.h"
#include "report/Formatting.h"

namespace fm {
namespace {

std::string Text(const SectionContext& context, const char* key) {
  return context.texts.GetTextOrDefault(key);
}

// Hours of a count of minutes, as the report prints them: "1.50 hrs.".
std::string Hours(const SectionContext& context, double minutes) {
  return FormatDecimal(context.locale, "%.2f", minutes / 60.0) + " " + Text(context, "IDS_18");
}

}  // namespace

std::vector<std::string> ContactLines(const SectionContext& context) {
  return {Text(context, "IDS_26"), Text(context, "IDS_27"), Text(context, "IDS_28"),
          Text(context, "IDS_29"), Text(context, "IDS_30")};
}

std::vector<std::string> ZoneHeader(const SectionContext& context) {
  return {Text(context, "IDS_37"), Text(context, "IDS_38"), Text(context, "IDS_39"),
          Text(context, "IDS_40"), Text(context, "IDS_41"), Text(context, "IDS_42")};
}

std::vector<std::string> ZoneRows(const SectionContext& context, const TExperiment& experiment,
                                  device_info_t& info) {
  const device_config_t& config = experiment.config;
  const int zones = ZonesInUse(config);
  const std::string degrees = Text(context, "IDS_70");
  std::vector<std::string> rows;
  int number = 0;
  for (int z = zones - 1; z >= 0; --z) {
    if (z == config.last_lower_zone) {
      const NormalRange range = NormalZoneRange(config);
      rows.push_back("*" + std::to_string(++number));
      rows.push_back(Text(context, "IDS_7") +
                     FormatDecimal(context.locale, "%+.1f", LimitCelsius(range.lower)) + " " +
                     Text(context, "IDS_8") +
                     FormatDecimal(context.locale, "%+.1f", LimitCelsius(range.upper)) + " " +
                     degrees);
      rows.push_back("\u2014");  // em dash: no counter type
      rows.push_back("\u2014");  // and no allowed time
      rows.push_back(Text(context, "IDS_62"));
    }
    const zone_config_t zone = ZoneConfig(config, z);
    const zone_counter_t counter = ZoneCounter(config, experiment.counters, z);
    rows.push_back(std::to_string(++number));
    rows.push_back(Text(context, IsLowerZone(config, z) ? "IDS_5" : "IDS_6") +
                   FormatDecimal(context.locale, " %+5.1f", LimitCelsius(zone.limit)) + " " +
                   degrees);
    rows.push_back(Text(context, zone.counter_type == 0 ? "IDS_14" : "IDS_15"));
    rows.push_back(zone.allowed_time == kUnlimitedTime ? Text(context, "IDS_16")
                                                       : Hours(context, zone.allowed_time));
    rows.push_back(ZoneInOrder(zone, counter) ? Text(context, "IDS_12")
                                              : Hours(context, JudgedMinutes(zone, counter)));
  }
  if (AnyZoneInViolation(config, experiment.counters)) info.state = kStateViolation;
  return rows;
}

Identity IdentityLines(const SectionContext& context, const device_info_t& info) {
  Identity identity;
  // The serial's four bytes are characters of the indicator's code page, up to
  // the first zero byte if any (so the Title, a C string, and the file name
  // agree); only the letters A to Z are lowered.
  std::string serial =
      FromCp1251(std::string_view(info.serial, ::strnlen(info.serial, sizeof info.serial)));
  for (char& c : serial) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  char number[16];
  std::snprintf(number, sizeof number, "%02d", static_cast<int>(info.hardware_version));
  const std::string hardware = number;
  std::snprintf(number, sizeof number, "-%02d", static_cast<int>(info.run_number));
  identity.report_number = serial + number;
  const bool violated = info.state == kStateViolation;
  identity.lines = {Text(context, "IDS_32"), hardware,
                    Text(context, "IDS_33"), serial,
                    Text(context, "IDS_35"), identity.report_number,
                    Text(context, "IDS_36"), Text(context, violated ? "IDS_13" : "IDS_12")};
  identity.badge_kind = violated ? 1 : 0;
  return identity;
}

std::vector<std::string> GeneralInfo(const SectionContext& context, const TExperiment& experiment,
                                     const device_info_t& info) {
  const LocaleClock& locale = context.locale;
  std::vector<std::string> lines = {
      Text(context, "IDS_55"),
      Text(context, "IDS_56"),
      TimeZoneText(locale.ToLocal(locale.Now()).utc_offset),
      Text(context, "IDS_57"),
      ReadingTimeText(locale, experiment.first_time()),
  };
  if (info.state == kStateViolation) {
    lines.push_back(Text(context, "IDS_69"));
    lines.push_back(ReadingTimeText(locale, info.violation_time));
  }
  lines.push_back(Text(context, "IDS_58"));
  lines.push_back(ReadingTimeText(locale, experiment.last_time()));
  // A last reading before the first gives a negative time, not a wrapped one.
  const auto elapsed = static_cast<std::int64_t>(experiment.last_time()) -
                       static_cast<std::int64_t>(experiment.first_time());
  lines.push_back(Text(context, "IDS_60"));
  lines.push_back(FormatDecimal(locale, "%.1f", static_cast<double>(elapsed) / 3600.0) + " " +
                  Text(context, "IDS_18"));
  return lines;
}

std::vector<std::string> MeasurementSettings(const SectionContext& context,
                                             const TExperiment& experiment) {
  const std::string minutes = Text(context, "IDS_19");
  const device_config_t& config = experiment.config;
  return {Text(context, "IDS_61"), Text(context, "IDS_64"),
          config.start_delay == 0 ? Text(context, "IDS_17")
                                  : std::to_string(config.start_delay) + " " + minutes,
          Text(context, "IDS_66"), std::to_string(config.logging_interval) + " " + minutes};
}

}  // namespace fm
