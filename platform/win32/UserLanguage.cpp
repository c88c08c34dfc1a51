// The user's interface language of Windows (Russian, or else English for the
// two languages the program speaks).
#include "platform/UserLanguage.h"

#include <windows.h>

namespace fm {

const char* UserInterfaceLocale() {
  return PRIMARYLANGID(::GetUserDefaultUILanguage()) == LANG_RUSSIAN ? "ru_RU" : "en_US";
}

}  // namespace fm
