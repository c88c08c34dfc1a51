// Number, time and name formatting of the report.
#include "report/Formatting.h"

#include <cstdio>
#include <cstdlib>

#include "platform/CLocaleScope.h"

namespace fm {
namespace {

std::string Printf(const char* format, double value) {
  const CLocaleScope c_locale;
  char buffer[64];
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
  const int n = std::snprintf(buffer, sizeof buffer, format, value);
#pragma GCC diagnostic pop
  return n < 0 ? std::string()
               : std::string(buffer, std::min<std::size_t>(std::size_t(n), sizeof buffer - 1));
}

std::string TwoDigits(long value) {
  std::string text = std::to_string(value);
  return text.size() < 2 ? "0" + text : text;
}

}  // namespace

std::string FormatDecimal(const LocaleClock& locale, const char* format, double value) {
  std::string text = Printf(format, value);
  const std::size_t point = text.find('.');
  if (point != std::string::npos) text.replace(point, 1, locale.DecimalSeparator());
  return text;
}

std::string TimeZoneText(long utc_offset_seconds) {
  if (utc_offset_seconds == 0) return "GMT";
  const long magnitude = std::labs(utc_offset_seconds);
  std::string text = "GMT";
  text += utc_offset_seconds > 0 ? '+' : '-';
  text += TwoDigits(magnitude / 3600);
  const long minutes = magnitude % 3600 / 60;
  if (minutes > 0) {
    text += ':';
    text += TwoDigits(minutes);
  }
  return text;
}

std::string ReadingTimeText(const LocaleClock& locale, std::uint32_t t) {
  const LocalTime local = locale.ToLocal(static_cast<std::int64_t>(t));
  return locale.FormatShortDate(local) + " " + TwoDigits(local.hour) + ":" +
         TwoDigits(local.minute);
}

std::string SafeFileName(std::string_view name) {
  std::string safe;
  bool leading = true;
  for (std::size_t i = 0; i < name.size(); ++i) {
    const char c = name[i];
    const auto byte = static_cast<unsigned char>(c);
    // A C1 control character (U+0080 to U+009F, two bytes) is one '_'.
    if (byte == 0xC2 && i + 1 < name.size() && static_cast<unsigned char>(name[i + 1]) < 0xA0) {
      safe += '_';
      ++i;
      leading = false;
      continue;
    }
    // A name may not start like an option or a hidden file, nor with a blank
    // that a listing does not show: the leading '.', '-' and blanks (a no-break
    // space too) become '_'.
    if (leading && byte == 0xC2 && i + 1 < name.size() &&
        static_cast<unsigned char>(name[i + 1]) == 0xA0) {
      safe += '_';
      ++i;
      continue;
    }
    const bool unsafe = byte < 0x20 || byte == 0x7F ||
                        std::string_view("/\\:*?\"<>|").find(c) != std::string_view::npos ||
                        (leading && (c == '.' || c == '-' || c == ' '));
    safe += unsafe ? '_' : c;
    if (!unsafe) leading = false;
  }
  return safe.empty() ? "report" : safe;
}

}  // namespace fm
