// Linux: a backslash is a character of a file name like any other.
#include "platform/EscapeControl.h"

namespace fm {

Backslash PlatformBackslash() { return Backslash::kDoubled; }

}  // namespace fm
