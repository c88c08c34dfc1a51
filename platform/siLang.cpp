// Text table lookup.
#include "platform/siLang.h"

namespace fm {

std::string TsiLang::GetTextOrDefault(std::string_view key) const {
  for (const auto& entry : entries_) {
    // The first entry with the key wins; any language value but 1 reads language2.
    if (key == entry.key) return active_language_ == 1 ? entry.language1 : entry.language2;
  }
  return std::string(key);
}

}  // namespace fm

namespace fm {

std::string Substitute(std::string_view pattern, std::initializer_list<std::string_view> args) {
  std::string text;
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    // One digit only: %12 gives argument 1, then a literal 2.
    if (pattern[i] == '%' && i + 1 < pattern.size() && pattern[i + 1] >= '1' &&
        pattern[i + 1] <= '9') {
      const std::size_t index = static_cast<std::size_t>(pattern[i + 1] - '1');
      if (index < args.size()) {
        // Inserted text is not scanned again, so a %2 inside an argument stays.
        text += *(args.begin() + index);
        ++i;
        continue;
      }
    }
    // With two arguments, %3 is copied as written.
    text += pattern[i];
  }
  return text;
}

}  // namespace fm
