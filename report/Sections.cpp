// The section texts of the report.
#include "report/Sections.h"

#include <cstring>

#include "report/Encoding.h"
#include "report/Formatting.h"
#include "resources/TextKeys.h"

namespace fm {
namespace {

// Turns the indicator's decoded blocks into flat lists of UTF-8 strings, which the drawing code
// lays out by position alone. Wording comes from the text table by key, and numbers and times pass
// through the locale's formatters. The builders share one piece of state, info.state: ZoneRows may
// set it, while IdentityLines and GeneralInfo read it. ZoneRows therefore has to run first on the
// same info, or the verdict and the violation time may disagree with the table.
std::string Text(const SectionContext& context, const char* key) {
  return context.texts.GetTextOrDefault(key);
}

// Hours of a count of minutes, as the report prints them: "1.50 hrs.".
std::string Hours(const SectionContext& context, double minutes) {
  return FormatDecimal(context.locale, "%.2f", minutes / 60.0) + " " + Text(context, kIdsHours);
}

// A time the indicator recorded, or "not recorded" where it holds none (0):
// never a date that did not happen.
std::string RecordedTime(const SectionContext& context, std::uint32_t t) {
  return t == 0 ? Text(context, kIdsNotRecorded) : ReadingTimeText(context.locale, t);
}

}  // namespace

std::vector<std::string> ContactLines(const SectionContext& context) {
  return {Text(context, kIdsCompanyName), Text(context, kIdsAddressLine1),
          Text(context, kIdsAddressLine2), Text(context, kIdsTelephone),
          Text(context, kIdsWebAddress)};
}

// The order is that of DrawZoneTable's lookups, not of the columns: the first three entries head
// the top row, and the last three go beneath "Configuration". Status is thus third here but the
// fifth cell of a body row.
std::vector<std::string> ZoneHeader(const SectionContext& context) {
  return {Text(context, kIdsNumber),      Text(context, kIdsConfiguration),
          Text(context, kIdsStatus),      Text(context, kIdsTemperature),
          Text(context, kIdsCounterType), Text(context, kIdsAllowedTime)};
}

// Each row must push exactly five cells, since DrawZoneTable finds rows by dividing the list by
// five; one cell more or less would shift all that follow.
std::vector<std::string> ZoneRows(const SectionContext& context, const TExperiment& experiment,
                                  device_info_t& info) {
  const device_config_t& config = experiment.config;
  const int zones = ZonesInUse(config);
  const std::string degrees = Text(context, kIdsDegrees);
  std::vector<std::string> rows;
  int number = 0;
  for (int z = zones - 1; z >= 0; --z) {
    // The normal zone has no entry of its own, so its row goes in just before the highest lower
    // zone. With five zones and last_lower_zone 1, the order is 4, 3, 2, normal, 1, 0, numbered 1,
    // 2, 3, *4, 5, 6. If no z equals last_lower_zone, the row is absent.
    if (z == config.last_lower_zone) {
      const NormalRange range = NormalZoneRange(config);
      rows.push_back("*" + std::to_string(++number));
      rows.push_back(Text(context, kIdsFrom) +
                     FormatDecimal(context.locale, "%+.1f", LimitCelsius(range.lower)) + " " +
                     Text(context, kIdsTo) +
                     FormatDecimal(context.locale, "%+.1f", LimitCelsius(range.upper)) + " " +
                     degrees);
      rows.push_back("\u2014");  // em dash: no counter type
      rows.push_back("\u2014");  // and no allowed time
      rows.push_back(Text(context, kIdsNormalZone));
    }
    const zone_config_t zone = ZoneConfig(config, z);
    const zone_counter_t counter = ZoneCounter(config, experiment.counters, z);
    rows.push_back(std::to_string(++number));
    rows.push_back(Text(context, IsLowerZone(config, z) ? kIdsBelow : kIdsAbove) +
                   FormatDecimal(context.locale, " %+5.1f", LimitCelsius(zone.limit)) + " " +
                   degrees);
    rows.push_back(Text(context, zone.counter_type == 0 ? kIdsCumulative : kIdsResettable));
    // kUnlimitedTime is a marker, not a duration, so it is tested before minutes are converted to
    // hours.
    rows.push_back(zone.allowed_time == kUnlimitedTime ? Text(context, kIdsUnlimited)
                                                       : Hours(context, zone.allowed_time));
    rows.push_back(ZoneInOrder(zone, counter) ? Text(context, kIdsOk)
                                              : Hours(context, JudgedMinutes(zone, counter)));
  }
  // The state is only ever raised here: a violation already in info stays even when no zone shows
  // one.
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
  // Working byte by byte is sound in UTF-8, because the bytes of non-ASCII characters are all
  // above 'Z' in ASCII and never match.
  for (char& c : serial) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  char number[16];
  std::snprintf(number, sizeof number, "%02d", static_cast<int>(info.hardware_version));
  // Copied out because the next snprintf reuses the buffer.
  const std::string hardware = number;
  // Run 7 of serial "ab12" gives "ab12-07"; run 123 gives "ab12-123", as two digits are a minimum.
  std::snprintf(number, sizeof number, "-%02d", static_cast<int>(info.run_number));
  identity.report_number = serial + number;
  const bool violated = info.state == kStateViolation;
  identity.lines = {
      Text(context, kIdsHardware),     hardware,
      Text(context, kIdsSerial),       serial,
      Text(context, kIdsReportNumber), identity.report_number,
      Text(context, kIdsIndicator),    Text(context, violated ? kIdsViolation : kIdsOk)};
  identity.badge_kind = violated ? 1 : 0;
  return identity;
}

std::vector<std::string> GeneralInfo(const SectionContext& context, const TExperiment& experiment,
                                     const device_info_t& info) {
  const LocaleClock& locale = context.locale;
  // The time zone is the offset in force now, when the report is made, not one stored with the
  // readings.
  std::vector<std::string> lines = {
      Text(context, kIdsGeneralInfo),
      Text(context, kIdsTimeZone),
      TimeZoneText(locale.ToLocal(locale.Now()).utc_offset),
      Text(context, kIdsFirstReading),
      RecordedTime(context, experiment.first_time()),
  };
  // This pair is optional, so the list holds 9 or 11 entries and later positions are not fixed.
  if (info.state == kStateViolation) {
    lines.push_back(Text(context, kIdsViolationFixed));
    lines.push_back(RecordedTime(context, info.violation_time));
  }
  lines.push_back(Text(context, kIdsLastReading));
  lines.push_back(RecordedTime(context, experiment.last_time()));
  lines.push_back(Text(context, kIdsElapsedTime));
  // Between a time not recorded and another there is no span to tell.
  lines.push_back(experiment.first_time() == 0 || experiment.last_time() == 0
                      ? Text(context, kIdsNotRecorded)
                      : FormatDecimal(locale, "%.1f", experiment.elapsed_seconds() / 3600.0) + " " +
                            Text(context, kIdsHours));
  return lines;
}

std::vector<std::string> MeasurementSettings(const SectionContext& context,
                                             const TExperiment& experiment) {
  const std::string minutes = Text(context, kIdsMinutes);
  const device_config_t& config = experiment.config;
  // A start delay of 0 reads as "not set", whereas the logging interval is printed as a number
  // whatever its value.
  return {Text(context, kIdsMeasurementSettings), Text(context, kIdsStartDelay),
          config.start_delay == 0 ? Text(context, kIdsNotSet)
                                  : std::to_string(config.start_delay) + " " + minutes,
          Text(context, kIdsLoggingRate), std::to_string(config.logging_interval) + " " + minutes};
}

}  // namespace fm
