// strerror_l with a locale object of its own: the process's locale stays as it is.
#include "platform/SystemError.h"

#include <langinfo.h>
#include <locale.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace fm {
namespace {

// The user's locale for messages, as the C library would choose it.
std::string UserMessagesLocale() {
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(name);
    if (value && *value) return value;
  }
  return {};
}

}  // namespace

std::string SystemErrorText(int error, std::string_view locales) {
  std::vector<std::string> names;
  for (std::size_t start = 0; start <= locales.size();) {
    const std::size_t end = std::min(locales.find(';', start), locales.size());
    if (end > start) names.emplace_back(locales.substr(start, end - start));
    start = end + 1;
  }
  // The user's own variant of the language first (ru_UA for a Ukrainian
  // Russian speaker), by the part before the first '_'.
  const std::string user = UserMessagesLocale();
  if (!names.empty() && !user.empty()) {
    const std::string language = names.front().substr(0, names.front().find('_'));
    if (user.substr(0, user.find_first_of("_.@")) == language) names.insert(names.begin(), user);
  }
  for (const std::string& name : names) {
    // The texts come in the locale's character set: only a UTF-8 one will do.
    locale_t locale = ::newlocale(LC_MESSAGES_MASK | LC_CTYPE_MASK, name.c_str(), nullptr);
    if (!locale) continue;
    std::string text;
    if (std::strcmp(::nl_langinfo_l(CODESET, locale), "UTF-8") == 0) {
      text = ::strerror_l(error, locale);
    }
    ::freelocale(locale);
    if (!text.empty()) return text;
  }
  return std::strerror(error);
}

}  // namespace fm
