// Linux names the user's language in the environment only.
#include "platform/UserLanguage.h"

namespace fm {

const char* UserInterfaceLocale() { return nullptr; }

}  // namespace fm
