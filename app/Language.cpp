// The language of a run, from the option or the environment.
#include "app/Language.h"

#include <cstdlib>
#include <string>

#include "platform/UserLanguage.h"

namespace fm {
namespace {

// The language part of a locale name: "ru" of "ru_RU.UTF-8@euro".
std::string_view LanguagePart(std::string_view locale) {
  return locale.substr(0, locale.find_first_of("_.@"));
}

bool IsCLocale(std::string_view locale) {
  const std::string_view language = LanguagePart(locale);
  return language == "C" || language == "POSIX";
}

std::optional<int> FromLanguageCode(std::string_view code) {
  for (const auto& [language, name] : kLanguageCodes)
    if (code == name) return language;
  return std::nullopt;
}

}  // namespace

const char* SystemEnvironment(const char* name) {
  const char* value = std::getenv(name);
  // Where the system keeps the user's language elsewhere (Windows), it stands
  // in for an unset LANG.
  if (value == nullptr && std::string_view(name) == "LANG") return UserInterfaceLocale();
  return value;
}

std::optional<int> ChooseLanguage(std::optional<std::string_view> option,
                                  const EnvironmentLookup& environment) {
  if (option) return FromLanguageCode(*option);

  auto value = [&](const char* name) {
    const char* text = environment(name);
    return std::string_view(text != nullptr ? text : "");
  };
  std::string_view locale;
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    locale = value(name);
    if (!locale.empty()) break;
  }
  if (!IsCLocale(locale)) {
    std::string_view list = value("LANGUAGE");
    while (!list.empty()) {
      const std::size_t end = list.find(':');
      if (const auto language = FromLanguageCode(LanguagePart(list.substr(0, end))))
        return language;
      list = end == std::string_view::npos ? std::string_view() : list.substr(end + 1);
    }
  }
  return FromLanguageCode(LanguagePart(locale)).value_or(kEnglish);
}

const char* LanguageCode(int language) {
  for (const auto& [known, code] : kLanguageCodes)
    if (known == language) return code;
  return "en";
}

}  // namespace fm
