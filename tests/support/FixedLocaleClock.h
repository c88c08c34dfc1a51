// A pinned locale and clock for tests: a chosen decimal separator, a fixed
// offset from UTC (or a rule for it), a day.month.year short date and a fixed now.
#pragma once

#include <cstdio>
#include <ctime>
#include <functional>
#include <string>

#include "platform/LocaleClock.h"

namespace fm::test {

class FixedLocaleClock final : public LocaleClock {
 public:
  std::string separator = ".";
  // Offset from UTC, seconds east, for the instant given.
  std::function<long(std::int64_t)> offset_at = [](std::int64_t) { return 0L; };
  std::int64_t now = 1765800000;  // 2025-12-15 12:00:00 UTC

  std::string DecimalSeparator() const override { return separator; }

  std::string FormatShortDate(const LocalTime& t) const override {
    char text[32];
    std::snprintf(text, sizeof text, "%02d.%02d.%04d", t.day, t.month, t.year);
    return text;
  }

  LocalTime ToLocal(std::int64_t unix_time) const override {
    const long offset = offset_at(unix_time);
    const std::time_t shifted = static_cast<std::time_t>(unix_time + offset);
    std::tm tm{};
#if defined(_WIN32)
    ::gmtime_s(&tm, &shifted);
#else
    ::gmtime_r(&shifted, &tm);
#endif
    return LocalTime{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour,
                     tm.tm_min,         tm.tm_sec,     offset};
  }

  std::int64_t Now() const override { return now; }
};

}  // namespace fm::test
