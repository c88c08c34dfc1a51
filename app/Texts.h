// The two-language text table of the main window: every text the user sees.
#pragma once

#include <span>

#include "platform/siLang.h"

namespace fm {

// Language 1 is Russian, language 2 English; English is active.
inline constexpr int kRussian = 1;
inline constexpr int kEnglish = 2;

std::span<const TsiLangEntry> WorkerFrmTexts();

}  // namespace fm
