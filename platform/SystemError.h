// A system error's text (errno value) in the language of the messages, where
// the C library has it in that language, without changing the process's
// locale.
// Seam: backends in platform/linux/, platform/win32/.
#pragma once

#include <string>
#include <string_view>

namespace fm {

// The C library's text for error in the first of locales (names separated by
// ';', e.g. "ru_RU.UTF-8;ru_UA.UTF-8") that is present; the user's own locale
// (LC_ALL, LC_MESSAGES, LANG) is tried first when it is of the same language.
// Only a UTF-8 locale counts. Without any: the C locale's text (English).
std::string SystemErrorText(int error, std::string_view locales);

}  // namespace fm
