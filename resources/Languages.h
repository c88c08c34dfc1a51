// The languages of the text table and the codes the programs' --language takes
// for them: the one list that the options, the parser of the environment and
// the translations' names read.
#pragma once

#include <array>
#include <string_view>

namespace fm {

// Language 1 is Russian, language 2 English; English is active.
inline constexpr int kRussian = 1;
inline constexpr int kEnglish = 2;

struct LanguageCodeName {
  int language;
  const char* code;
};
inline constexpr std::array kLanguageCodes = {LanguageCodeName{kEnglish, "en"},
                                              LanguageCodeName{kRussian, "ru"}};

// The same codes as an option's values ("en ru") and its value name ("en|ru").
inline constexpr std::string_view kLanguageValues = "en ru";
inline constexpr std::string_view kLanguageValueName = "en|ru";

namespace detail {
// Whether text is the codes joined by separator, in kLanguageCodes' order.
constexpr bool JoinsLanguageCodes(std::string_view text, char separator) {
  std::size_t at = 0;
  for (std::size_t i = 0; i < kLanguageCodes.size(); ++i) {
    if (i > 0 && (at >= text.size() || text[at++] != separator)) return false;
    const std::string_view code = kLanguageCodes[i].code;
    if (text.substr(at, code.size()) != code) return false;
    at += code.size();
  }
  return at == text.size();
}
}  // namespace detail
static_assert(detail::JoinsLanguageCodes(kLanguageValues, ' '));
static_assert(detail::JoinsLanguageCodes(kLanguageValueName, '|'));

}  // namespace fm
