// Windows: a backslash separates the folders of a path (no file name holds one).
#include "platform/EscapeControl.h"

namespace fm {

Backslash PlatformBackslash() { return Backslash::kSeparator; }

}  // namespace fm
