// How the report writes numbers, times and names: printf-style numbers with the
// user's decimal separator, reading times in the user's short date format and
// local time, the time zone as GMT and an offset, and a safe file name.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/LocaleClock.h"

namespace fm {

// value printed with one printf floating-point format ("%+.1f", "%.2f",
// " %+5.1f", ...), its decimal point replaced by the user's separator. Other
// threads' number formatting is not touched.
std::string FormatDecimal(const LocaleClock& locale, const char* format, double value);

// "GMT" for an offset of 0, else "GMT", the sign, two digits of hours and, when
// minutes remain, ":" and two digits of minutes: GMT+03, GMT+05:30, GMT-04.
std::string TimeZoneText(long utc_offset_seconds);

// The reading time t in local time under the zone rules valid at t: the user's
// short date followed by " hh:mm".
std::string ReadingTimeText(const LocaleClock& locale, std::uint32_t t);

// name made into one safe file name: path separators, characters that no file
// system takes and control characters become '_', and so do the dots, dashes
// and blanks it starts with: it never starts like a hidden file or an option.
std::string SafeFileName(std::string_view name);

}  // namespace fm
