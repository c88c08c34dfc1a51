// TsiLang: a two-language text table looked up by key ("IDS_" and a number).
#pragma once

#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

#include "resources/TextTable.h"

namespace fm {

using TsiLangEntry = TextTableEntry;

class TsiLang {
 public:
  // entries must outlive the table (a compiled-in array).
  TsiLang(std::span<const TsiLangEntry> entries, int active_language)
      : entries_(entries), active_language_(active_language) {}

  // The text of key in the active language; a key the table lacks gives the key
  // itself, so a missing entry shows on the page instead of vanishing.
  std::string GetTextOrDefault(std::string_view key) const;

  void SetActiveLanguage(int language) { active_language_ = language; }
  int ActiveLanguage() const { return active_language_; }

 private:
  std::span<const TsiLangEntry> entries_;
  int active_language_;
};

}  // namespace fm

namespace fm {

// pattern with %1, %2, ... replaced by the arguments in order (a text table entry
// with blanks to fill in).
std::string Substitute(std::string_view pattern, std::initializer_list<std::string_view> args);

}  // namespace fm
