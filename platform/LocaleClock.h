// The user's locale and the clock: decimal separator, short date format, local
// time under the zone rules valid at each instant, and "now". Production follows
// the user's settings without touching process-wide locale state; tests pin them.
// Seam: backends in platform/linux/, platform/win32/ (ToUtc is portable: LocaleClockUtc.cpp).
#pragma once

#include <cstdint>
#include <string>

namespace fm {

// A moment in local time, with the offset from UTC that was in force then.
struct LocalTime {
  int year = 1970;  // e.g. 2026
  int month = 1;    // 1..12
  int day = 1;      // 1..31
  int hour = 0;     // 0..23
  int minute = 0;
  int second = 0;
  long utc_offset = 0;  // seconds east of UTC
};

class LocaleClock {
 public:
  virtual ~LocaleClock() = default;

  // The user's decimal separator, UTF-8 ("." or "," mostly).
  virtual std::string DecimalSeparator() const = 0;
  // The date part of t in the user's short date format, UTF-8.
  virtual std::string FormatShortDate(const LocalTime& t) const = 0;
  // The Unix time (seconds since 1970-01-01 UTC) as local time, with the rules
  // of the local zone valid at that instant (daylight saving included).
  virtual LocalTime ToLocal(std::int64_t unix_time) const = 0;
  // Seconds since 1970-01-01 UTC, now.
  virtual std::int64_t Now() const = 0;
};

// The Unix time as UTC (utc_offset 0), for any time a LocaleClock takes.
LocalTime ToUtc(std::int64_t unix_time);

// The Unix time as "YYYY-MM-DD HH:MM:SS UTC", the way times in UTC are shown.
std::string UtcText(std::int64_t unix_time);

// The user's settings: the locale named by the environment (LC_ALL, LC_NUMERIC,
// LC_TIME, LANG) as a locale object of its own, and the system's time zone (TZ).
class SystemLocaleClock final : public LocaleClock {
 public:
  SystemLocaleClock();
  ~SystemLocaleClock() override;
  SystemLocaleClock(const SystemLocaleClock&) = delete;
  SystemLocaleClock& operator=(const SystemLocaleClock&) = delete;

  std::string DecimalSeparator() const override;
  std::string FormatShortDate(const LocalTime& t) const override;
  LocalTime ToLocal(std::int64_t unix_time) const override;
  std::int64_t Now() const override;

 private:
  void* locale_;  // locale_t of the user's settings, or null for "C"
};

}  // namespace fm
