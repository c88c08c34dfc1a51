// The language the system shows its own user interface in, where the
// environment does not name one: Windows keeps it in the user's settings, not
// in LANG.
// Seam: backends in platform/linux/, platform/win32/.
#pragma once

namespace fm {

// A locale name for the user's interface language ("ru_RU", "en_US") to stand
// in for an unset LANG; null where the environment is the only source (POSIX).
const char* UserInterfaceLocale();

}  // namespace fm
