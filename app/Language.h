// Which language of the text table a run speaks: the --language option when
// given, else the user's environment, as desktop programs read it.
#pragma once

#include <functional>
#include <optional>
#include <string_view>

#include "app/Texts.h"

namespace fm {

// The value of an environment variable, or null when it is not set.
using EnvironmentLookup = std::function<const char*(const char*)>;

// The process environment; an unset LANG is the user's interface language
// where the system keeps that elsewhere (Windows).
const char* SystemEnvironment(const char* name);

// kRussian or kEnglish. option is the value of --language: "ru" or "en"; any
// other value gives nullopt, for the caller to report as a usage error. Without
// an option the environment decides: the first of LANGUAGE's colon-separated
// entries that names Russian or English, then the first set one of LC_ALL,
// LC_MESSAGES and LANG ("ru", "ru_RU.UTF-8", ... give Russian). LANGUAGE is
// passed over when the locale is set to C or POSIX, so that LC_ALL=C gives
// English on any desktop. Everything else gives English.
std::optional<int> ChooseLanguage(std::optional<std::string_view> option,
                                  const EnvironmentLookup& environment = SystemEnvironment);

// "ru" or "en": the code under which translations of the language are named.
const char* LanguageCode(int language);

}  // namespace fm
