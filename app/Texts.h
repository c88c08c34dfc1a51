// The languages of the main window's text table (resources/TextTable.cpp).
#pragma once

#include "platform/siLang.h"
#include "resources/TextTable.h"

namespace fm {

// Language 1 is Russian, language 2 English; English is active.
inline constexpr int kRussian = 1;
inline constexpr int kEnglish = 2;

}  // namespace fm
