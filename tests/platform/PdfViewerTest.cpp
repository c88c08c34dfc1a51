// Which program gets a saved report, asked of GIO on desktops of our own
// (test::ScratchDesktop) holding this program's entries and stand-in viewers,
// each of which records what it was started with. GLib reads the XDG
// folders once per process, so every launch runs in a process of its own (a
// death test's child).
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <sstream>

#include "platform/HeadlessUserServices.h"
#include "platform/PdfViewer.h"
#include "support/ScratchDesktop.h"

namespace fm {
namespace {

namespace fs = std::filesystem;

class PdfViewer : public ::testing::Test {
 protected:
  void SetUp() override {
    // GIO passes over an entry whose program is not installed; ours is.
    desktop_.Program("frostmark", "ours");
    desktop_.Entry("frostmark.desktop", "frostmark", "");
  }

  const test::ScratchDesktop desktop_;
  const std::string report_ = (desktop_.Home() / "saved report.pdf").string();
};

// In a child process: launches the viewer for the report and waits until every
// stand-in it started has ended, then checks that exactly the one expected ran
// (none when expected is empty) with the report, and that no process is left
// for the caller to reap. Exit status 0: all so; 1: not started; 2: a child
// left; 3: another or a second stand-in started, or not with the report.
[[noreturn]] void LaunchAndExit(const test::ScratchDesktop& desktop, const std::string& report,
                                const std::string& expected) {
  const bool launched = LaunchPdfViewer(report);
  if (!desktop.StandInsEnded()) std::_Exit(3);
  for (const char* who : {"ours", "mupdf", "evince"}) {
    const bool started = fs::exists(desktop.Record(who));
    if (started != (who == expected)) std::_Exit(3);
    if (started && desktop.Started(who) != report) std::_Exit(3);
  }
  if (!launched) std::_Exit(1);
  std::_Exit(::waitpid(-1, nullptr, WNOHANG) < 0 && errno == ECHILD ? 0 : 2);
}

TEST_F(PdfViewer, OurOwnEntriesAreNeverTheViewer) {
  EXPECT_TRUE(IsOwnDesktopEntry("frostmark.desktop"));
  EXPECT_TRUE(IsOwnDesktopEntry("frostmark-demo.desktop"));
  EXPECT_FALSE(IsOwnDesktopEntry("org.gnome.Evince.desktop"));

  // No viewer at all, or only entries of ours (the menu entry the user chose
  // under "Open With", or a copy of it a desktop wrote under another name).
  desktop_.Entry("frostmark.desktop", "frostmark", "application/pdf;");
  desktop_.Entry("userapp-frostmark-4KQ1.desktop", "frostmark", "application/pdf;");
  const struct {
    const char* handlers;
    const char* user_default;
  } nobody[] = {
      {"", nullptr},
      {"frostmark.desktop;", nullptr},
      {"frostmark.desktop;userapp-frostmark-4KQ1.desktop;", "userapp-frostmark-4KQ1.desktop"},
  };
  for (const auto& c : nobody) {
    SCOPED_TRACE(c.handlers);
    desktop_.Handlers(c.handlers);
    desktop_.UserDefault(c.user_default ? std::optional<std::string>(c.user_default)
                                        : std::nullopt);
    for (const char* who : {"ours", "mupdf", "evince"}) fs::remove(desktop_.Record(who));
    EXPECT_EXIT(LaunchAndExit(desktop_, report_, ""), ::testing::ExitedWithCode(1), "");
  }
}

TEST_F(PdfViewer, TheFirstViewerInTheDesktopsOrderGetsTheReport) {
  desktop_.Entry("frostmark.desktop", "frostmark", "application/pdf;");
  desktop_.Entry("userapp-frostmark-4KQ1.desktop", "frostmark", "application/pdf;");
  desktop_.Viewer("mupdf");
  desktop_.Viewer("evince");
  const struct {
    const char* desktop;
    const char* handlers;
    const char* user_default;
    const char* expected;
  } cases[] = {
      {"ours listed first", "frostmark.desktop;mupdf.desktop;", nullptr, "mupdf"},
      {"the first listed", "evince.desktop;mupdf.desktop;frostmark.desktop;", nullptr, "evince"},
      {"the user's choice", "evince.desktop;mupdf.desktop;", "mupdf.desktop", "mupdf"},
      {"the user chose ours", "frostmark.desktop;evince.desktop;", "frostmark.desktop", "evince"},
      {"the user chose a copy of ours", "userapp-frostmark-4KQ1.desktop;mupdf.desktop;",
       "userapp-frostmark-4KQ1.desktop", "mupdf"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.desktop);
    desktop_.Handlers(c.handlers);
    desktop_.UserDefault(c.user_default ? std::optional<std::string>(c.user_default)
                                        : std::nullopt);
    for (const char* who : {"ours", "mupdf", "evince"}) fs::remove(desktop_.Record(who));
    EXPECT_EXIT(LaunchAndExit(desktop_, report_, c.expected), ::testing::ExitedWithCode(0), "");
  }
}

TEST_F(PdfViewer, TheCommandLineWaitsForTheDesktopOnlySoLong) {
  std::ostringstream messages;
  HeadlessUserServices user(messages);
  // A desktop whose entry can never be read (a FIFO nobody writes): the
  // lookup never ends, and the caller gives up after its time limit.
  desktop_.Viewer("mupdf");
  desktop_.Handlers("stuck.desktop;mupdf.desktop;");
  ASSERT_EQ(::mkfifo((desktop_.Applications() / "stuck.desktop").c_str(), 0600), 0);
  user.viewer_time_limit = std::chrono::milliseconds(500);
  // Told in the child, where the answer and the messages are: not opened, and
  // nothing said (the caller says where the report is).
  EXPECT_EXIT(std::_Exit(!user.OpenDocument(report_) && messages.str().empty() ? 0 : 1),
              ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace fm
