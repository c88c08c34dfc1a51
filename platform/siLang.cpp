// Text table lookup.
#include "platform/siLang.h"

namespace fm {

std::string TsiLang::GetTextOrDefault(std::string_view key) const {
  for (const auto& entry : entries_) {
    if (key == entry.key) return active_language_ == 1 ? entry.language1 : entry.language2;
  }
  return std::string(key);
}

}  // namespace fm
