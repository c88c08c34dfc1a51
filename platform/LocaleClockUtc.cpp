// UTC from Unix time by the calendar alone, the same on every platform.
#include <chrono>
#include <cstdio>

#include "platform/LocaleClock.h"

namespace fm {

LocalTime ToUtc(std::int64_t unix_time) {
  using namespace std::chrono;
  const sys_seconds t{seconds{unix_time}};
  // floor rounds towards the past, where a plain cast would round towards zero, so times before
  // 1970 keep a non-negative time of day: -1 falls on 1969-12-31 with 86399 seconds left,
  // 23:59:59.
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

std::string UtcText(std::int64_t unix_time) {
  const LocalTime t = ToUtc(unix_time);
  // A four-digit year takes 23 characters and the NUL; snprintf bounds the write in any case.
  char text[40];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d UTC", t.year, t.month, t.day,
                t.hour, t.minute, t.second);
  return text;
}

}  // namespace fm
