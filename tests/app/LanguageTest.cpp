// The language of a run from --language and the environment.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "app/Language.h"

namespace fm {
namespace {

struct LanguageCase {
  const char* name;
  std::optional<std::string_view> option;
  std::map<std::string, std::string> environment;
  std::optional<int> expected;
};

TEST(LanguageTest, OptionThenEnvironment) {
  const LanguageCase cases[] = {
      {"nothing set", std::nullopt, {}, kEnglish},
      {"LANG Russian", std::nullopt, {{"LANG", "ru_RU.UTF-8"}}, kRussian},
      {"LANG bare language", std::nullopt, {{"LANG", "ru"}}, kRussian},
      {"LANG with modifier", std::nullopt, {{"LANG", "ru_UA@hryvnia"}}, kRussian},
      {"LANG German", std::nullopt, {{"LANG", "de_DE.UTF-8"}}, kEnglish},
      {"Ukrainian is not Russian", std::nullopt, {{"LANG", "uk_UA.UTF-8"}}, kEnglish},
      {"LC_MESSAGES before LANG",
       std::nullopt,
       {{"LC_MESSAGES", "ru_RU.UTF-8"}, {"LANG", "en_GB.UTF-8"}},
       kRussian},
      {"LC_ALL before LC_MESSAGES",
       std::nullopt,
       {{"LC_ALL", "en_US.UTF-8"}, {"LC_MESSAGES", "ru_RU.UTF-8"}},
       kEnglish},
      {"an empty variable is not set",
       std::nullopt,
       {{"LC_ALL", ""}, {"LANG", "ru_RU.UTF-8"}},
       kRussian},
      {"LANGUAGE before the locale",
       std::nullopt,
       {{"LANGUAGE", "ru:en"}, {"LANG", "en_US.UTF-8"}},
       kRussian},
      {"LANGUAGE alone", std::nullopt, {{"LANGUAGE", "ru"}}, kRussian},
      {"LANGUAGE's first entry we have",
       std::nullopt,
       {{"LANGUAGE", "de:ru_RU:en"}, {"LANG", "de_DE.UTF-8"}},
       kRussian},
      {"LANGUAGE English over a Russian locale",
       std::nullopt,
       {{"LANGUAGE", "en_GB:ru"}, {"LANG", "ru_RU.UTF-8"}},
       kEnglish},
      {"LANGUAGE without our languages",
       std::nullopt,
       {{"LANGUAGE", "de:fr"}, {"LANG", "ru_RU.UTF-8"}},
       kRussian},
      {"LC_ALL=C overrides LANGUAGE",
       std::nullopt,
       {{"LANGUAGE", "ru"}, {"LC_ALL", "C"}, {"LANG", "ru_RU.UTF-8"}},
       kEnglish},
      {"C.UTF-8 overrides LANGUAGE",
       std::nullopt,
       {{"LANGUAGE", "ru"}, {"LANG", "C.UTF-8"}},
       kEnglish},
      {"POSIX overrides LANGUAGE", std::nullopt, {{"LANGUAGE", "ru"}, {"LANG", "POSIX"}}, kEnglish},
      {"option ru over an English desktop", "ru", {{"LANG", "en_US.UTF-8"}}, kRussian},
      {"option en over a Russian desktop",
       "en",
       {{"LANGUAGE", "ru"}, {"LANG", "ru_RU.UTF-8"}},
       kEnglish},
      {"unknown option", "de", {{"LANG", "ru_RU.UTF-8"}}, std::nullopt},
      {"option is case-sensitive", "RU", {}, std::nullopt},
      {"empty option", "", {}, std::nullopt},
  };
  for (const LanguageCase& c : cases) {
    const auto lookup = [&c](const char* name) -> const char* {
      const auto found = c.environment.find(name);
      return found == c.environment.end() ? nullptr : found->second.c_str();
    };
    EXPECT_EQ(ChooseLanguage(c.option, lookup), c.expected) << c.name;
  }
}

TEST(LanguageTest, Codes) {
  EXPECT_STREQ(LanguageCode(kRussian), "ru");
  EXPECT_STREQ(LanguageCode(kEnglish), "en");
}

}  // namespace
}  // namespace fm
