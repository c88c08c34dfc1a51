// System error texts in the language of the messages, from a Russian locale of
// our own (made with localedef into a scratch folder); each lookup runs in a
// process of its own, since the C library keeps what it read of LOCPATH.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "platform/SystemError.h"
#include "support/RunCommand.h"
#include "support/ScratchDir.h"

namespace fm {
namespace {

// Exits 0 when SystemErrorText gives expected, else 1.
[[noreturn]] void ExpectText(const char* locpath, const char* lang, std::string_view locales,
                             const std::string& expected) {
  ::setenv("LOCPATH", locpath, 1);
  ::unsetenv("LC_ALL");
  ::unsetenv("LC_MESSAGES");
  ::unsetenv("LANGUAGE");
  ::setenv("LANG", lang, 1);
  std::_Exit(SystemErrorText(EEXIST, locales) == expected ? 0 : 1);
}

TEST(SystemErrorText, InTheLanguageWhereTheCLibraryHasIt) {
  const test::ScratchDir locales;
  const std::string made = (locales / "ru_RU.UTF-8").string();
  test::RunCommand("localedef -c -i ru_RU -f UTF-8 '" + made + "'");
  if (!std::filesystem::exists(std::filesystem::path(made) / "LC_MESSAGES")) {
    GTEST_SKIP() << "localedef cannot make ru_RU.UTF-8 here (the locales package)";
  }
  const char* path = locales.path().c_str();
  const std::string english = std::strerror(EEXIST);  // the tests run in the C locale
  EXPECT_EQ(english, "File exists");
  // The process's own locale stays C throughout.
  EXPECT_EXIT(ExpectText(path, "C", "ru_RU.UTF-8", "Файл существует"), ::testing::ExitedWithCode(0),
              "");
  // The first locale that is present; none present gives the C library's English.
  EXPECT_EXIT(ExpectText(path, "C", "ru_UA.UTF-8;ru_RU.UTF-8", "Файл существует"),
              ::testing::ExitedWithCode(0), "");
  EXPECT_EXIT(ExpectText(path, "C", "ru_UA.UTF-8", english), ::testing::ExitedWithCode(0), "");
  // The user's own locale of the language comes first.
  EXPECT_EXIT(ExpectText(path, "ru_RU.UTF-8", "ru_UA.UTF-8", "Файл существует"),
              ::testing::ExitedWithCode(0), "");
  // English messages stay English on a Russian desktop.
  EXPECT_EXIT(ExpectText(path, "ru_RU.UTF-8", "C", english), ::testing::ExitedWithCode(0), "");
  EXPECT_EQ(std::strerror(EEXIST), english);
}

}  // namespace
}  // namespace fm
