// The user's locale and time zone on Windows: the decimal separator and short
// date format of the user's regional settings, and local time under the rules
// of the system's time zone for the year of each instant.
#include "platform/LocaleClock.h"

#include <windows.h>

#include <cstdint>
#include <ctime>
#include <string>

#include "platform/TextConversion.h"

namespace fm {
namespace {

// 100-nanosecond intervals from 1601-01-01 to 1970-01-01.
constexpr std::int64_t kUnixEpochAsFileTime = 116444736000000000LL;
constexpr std::int64_t kTicksPerSecond = 10000000LL;

SYSTEMTIME FromUnix(std::int64_t unix_time) {
  const std::uint64_t ticks =
      static_cast<std::uint64_t>(unix_time * kTicksPerSecond + kUnixEpochAsFileTime);
  FILETIME ft{static_cast<DWORD>(ticks & 0xFFFFFFFFu), static_cast<DWORD>(ticks >> 32)};
  SYSTEMTIME st{};
  ::FileTimeToSystemTime(&ft, &st);
  return st;
}

std::int64_t ToSeconds(const SYSTEMTIME& st) {
  FILETIME ft{};
  ::SystemTimeToFileTime(&st, &ft);
  const std::int64_t ticks = static_cast<std::int64_t>(
      (static_cast<std::uint64_t>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime);
  return (ticks - kUnixEpochAsFileTime) / kTicksPerSecond;
}

}  // namespace

SystemLocaleClock::SystemLocaleClock() : locale_(nullptr) {}

SystemLocaleClock::~SystemLocaleClock() = default;

std::string SystemLocaleClock::DecimalSeparator() const {
  wchar_t separator[8] = {};
  if (::GetLocaleInfoEx(LOCALE_NAME_USER_DEFAULT, LOCALE_SDECIMAL, separator, 8) <= 1) return ".";
  return WideToUtf8(separator);
}

std::string SystemLocaleClock::FormatShortDate(const LocalTime& t) const {
  SYSTEMTIME st{};
  st.wYear = static_cast<WORD>(t.year);
  st.wMonth = static_cast<WORD>(t.month);
  st.wDay = static_cast<WORD>(t.day);
  wchar_t text[128] = {};
  const int n =
      ::GetDateFormatEx(LOCALE_NAME_USER_DEFAULT, DATE_SHORTDATE, &st, nullptr, text, 128, nullptr);
  return n > 1 ? WideToUtf8(text) : std::string();
}

LocalTime SystemLocaleClock::ToLocal(std::int64_t unix_time) const {
  const SYSTEMTIME utc = FromUnix(unix_time);
  TIME_ZONE_INFORMATION zone{};
  SYSTEMTIME st = utc;
  // The current zone's rules for that year, daylight saving included.
  if (!::GetTimeZoneInformationForYear(utc.wYear, nullptr, &zone) ||
      !::SystemTimeToTzSpecificLocalTime(&zone, &utc, &st)) {
    st = utc;
  }
  LocalTime local;
  local.year = st.wYear;
  local.month = st.wMonth;
  local.day = st.wDay;
  local.hour = st.wHour;
  local.minute = st.wMinute;
  local.second = st.wSecond;
  local.utc_offset = static_cast<long>(ToSeconds(st) - unix_time);
  return local;
}

std::int64_t SystemLocaleClock::Now() const {
  return static_cast<std::int64_t>(std::time(nullptr));
}

}  // namespace fm
