// The command the after-save message names for adding a timestamp later: one
// a person can paste into the platform's shell as it stands.
#include <gtest/gtest.h>

#include "app/SignatureTexts.h"

namespace fm {
namespace {

TEST(TimestampCommand, TheSavedFileIsQuotedForThePlatformsShell) {
  const struct {
    const char* path;
    const char* command;
  } kCases[] = {
      {"", "frostmark-cli timestamp FILE"},
#ifdef _WIN32
      {"C:\\Reports\\b4e1-14.pdf", "frostmark-cli timestamp C:\\Reports\\b4e1-14.pdf"},
      {"C:\\Cold room\\b4e1-14.pdf", "frostmark-cli timestamp \"C:\\Cold room\\b4e1-14.pdf\""},
      {"C:\\Отчёты\\r.pdf", "frostmark-cli timestamp \"C:\\Отчёты\\r.pdf\""},
      {"C:\\a&b\\r.pdf", "frostmark-cli timestamp \"C:\\a&b\\r.pdf\""},
#else
      {"/home/clerk/b4e1-14.pdf", "frostmark-cli timestamp /home/clerk/b4e1-14.pdf"},
      {"/home/clerk/cold room.pdf", "frostmark-cli timestamp '/home/clerk/cold room.pdf'"},
      {"/tmp/it's.pdf", "frostmark-cli timestamp '/tmp/it'\"'\"'s.pdf'"},
      {"/tmp/$(rm -rf ~).pdf", "frostmark-cli timestamp '/tmp/$(rm -rf ~).pdf'"},
      {"/tmp/Отчёт.pdf", "frostmark-cli timestamp '/tmp/Отчёт.pdf'"},
#endif
      // A control character could end the message's line: it is escaped.
      {"r\n.pdf", nullptr},
  };
  for (const auto& c : kCases) {
    const std::string command = TimestampCommandFor(c.path);
    if (c.command != nullptr) {
      EXPECT_EQ(command, c.command) << c.path;
    } else {
      EXPECT_EQ(command.find('\n'), std::string::npos) << command;
    }
  }
}

}  // namespace
}  // namespace fm
