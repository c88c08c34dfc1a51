// The user's locale through a locale object of its own (newlocale), never
// setlocale, so other threads keep their formatting while a report is built.
#include "platform/LocaleClock.h"

#include <langinfo.h>
#include <locale.h>

#include <ctime>

namespace fm {
namespace {

// Takes the decimal separator and date pattern from one locale object, made in the constructor and
// freed in the destructor, and turns Unix times into calendar fields. ToLocal's result can go
// straight to FormatShortDate, which undoes its year and month shifts. The time zone is the
// process's, not the locale object's.
locale_t AsLocale(void* l) { return static_cast<locale_t>(l); }

}  // namespace

SystemLocaleClock::SystemLocaleClock()
    : locale_(::newlocale(LC_NUMERIC_MASK | LC_TIME_MASK, "", static_cast<locale_t>(0))) {
  // If this fails too, locale_ stays null and the methods below use built-in formats.
  if (locale_ == nullptr) {
    locale_ = ::newlocale(LC_NUMERIC_MASK | LC_TIME_MASK, "C", static_cast<locale_t>(0));
  }
}

SystemLocaleClock::~SystemLocaleClock() {
  if (locale_ != nullptr) ::freelocale(AsLocale(locale_));
}

std::string SystemLocaleClock::DecimalSeparator() const {
  const char* radix = locale_ ? ::nl_langinfo_l(RADIXCHAR, AsLocale(locale_)) : ".";
  return (radix && *radix) ? radix : ".";
}

std::string SystemLocaleClock::FormatShortDate(const LocalTime& t) const {
  std::tm tm{};
  // tm counts years from 1900 and months from 0: March 2024 becomes 124 and 2.
  tm.tm_year = t.year - 1900;
  tm.tm_mon = t.month - 1;
  tm.tm_mday = t.day;
  tm.tm_hour = t.hour;
  tm.tm_min = t.minute;
  tm.tm_sec = t.second;
  const char* format = locale_ ? ::nl_langinfo_l(D_FMT, AsLocale(locale_)) : "%m/%d/%y";
  char buffer[128];
  const std::size_t n = locale_
                            ? ::strftime_l(buffer, sizeof buffer, format, &tm, AsLocale(locale_))
                            : std::strftime(buffer, sizeof buffer, format, &tm);
  // A date too long for the buffer gives n = 0, so an empty string.
  return std::string(buffer, n);
}

LocalTime SystemLocaleClock::ToLocal(std::int64_t unix_time) const {
  const std::time_t t = static_cast<std::time_t>(unix_time);
  std::tm tm{};
  ::localtime_r(&t, &tm);
  LocalTime local;
  local.year = tm.tm_year + 1900;
  local.month = tm.tm_mon + 1;
  local.day = tm.tm_mday;
  local.hour = tm.tm_hour;
  local.minute = tm.tm_min;
  local.second = tm.tm_sec;
  // Seconds east of UTC at that instant, daylight saving included: 3600 for UTC+1.
  local.utc_offset = tm.tm_gmtoff;
  return local;
}

std::int64_t SystemLocaleClock::Now() const {
  return static_cast<std::int64_t>(std::time(nullptr));
}

}  // namespace fm
