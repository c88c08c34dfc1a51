// Which program gets a saved report, asked of GIO on desktops of our own: private
// XDG data and config folders holding this program's entries and stand-in
// viewers, each of which records what it was started with. GLib reads the XDG
// folders once per process, so every launch runs in a process of its own (a
// death test's child).
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

#include "platform/HeadlessUserServices.h"
#include "platform/PdfViewer.h"
#include "support/ScratchDir.h"

namespace fm {
namespace {

namespace fs = std::filesystem;
using std::chrono::steady_clock;

class PdfViewer : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(Applications());
    fs::create_directories(root_ / "config");
    fs::create_directories(root_ / "bin");
    ::setenv("XDG_DATA_HOME", (root_ / "data").c_str(), 1);
    ::setenv("XDG_DATA_DIRS", (root_ / "system").c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (root_ / "config").c_str(), 1);
    ::setenv("XDG_CONFIG_DIRS", (root_ / "system").c_str(), 1);
    ::unsetenv("XDG_CURRENT_DESKTOP");
    // GIO passes over an entry whose program is not installed; ours is.
    path_ = std::string(std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin");
    ::setenv("PATH", ((root_ / "bin").string() + ":" + path_).c_str(), 1);
    Program("frostmark", "ours");
    Entry("frostmark.desktop", "frostmark", "");
  }
  void TearDown() override { ::setenv("PATH", path_.c_str(), 1); }

  fs::path Applications() const { return root_ / "data" / "applications"; }
  fs::path Record(const std::string& who) const { return root_ / (who + ".started"); }

  // A program that records its argument in <who>.started, which is whole once
  // it is there (written aside, then renamed): the test reads it meanwhile.
  void Program(const std::string& name, const std::string& who) {
    const fs::path script = root_ / "bin" / name;
    const std::string record = Record(who).string();
    std::ofstream(script) << "#!/bin/sh\nprintf '%s' \"$1\" > '" << record << ".$$' && mv '"
                          << record << ".$$' '" << record << "'\n";
    fs::permissions(script, fs::perms::owner_all);
  }
  // A desktop entry running the program name.
  void Entry(const std::string& entry, const std::string& name, const std::string& mime_types) {
    std::ofstream(Applications() / entry)
        << "[Desktop Entry]\nType=Application\nName=" << name << "\nExec=" << name << " %f\n"
        << (mime_types.empty() ? "" : "MimeType=" + mime_types + "\n");
  }
  // A viewer: its program and its entry, taking PDF files.
  void Viewer(const std::string& who) {
    Program(who, who);
    Entry(who + ".desktop", who, "application/pdf;");
  }
  // The desktop's PDF applications in this order, as update-desktop-database writes them.
  void Handlers(const std::string& list) {
    std::ofstream(Applications() / "mimeinfo.cache")
        << "[MIME Cache]\napplication/pdf=" << list << "\n";
  }
  void UserDefault(const std::string& entry) {
    std::ofstream(root_ / "config" / "mimeapps.list")
        << "[Default Applications]\napplication/pdf=" << entry << "\n";
  }

  // What the program who was started with, waiting for it a generous while.
  std::string Started(const std::string& who) const {
    const auto deadline = steady_clock::now() + std::chrono::seconds(20);
    while (!fs::exists(Record(who)) && steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    std::ifstream in(Record(who));
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  const test::ScratchDir scratch_;
  const fs::path& root_ = scratch_.path();
  const std::string report_ = (root_ / "saved report.pdf").string();
  std::string path_;
};

// In a child process: launches the viewer for the report, and once the viewer
// has started, checks that no process is left for the caller to reap.
// Exit status 0: started, nothing left over; 1: not started; 2: a child left.
[[noreturn]] void LaunchAndExit(const std::string& report, const fs::path& record) {
  if (!LaunchPdfViewer(report)) std::_Exit(1);
  const auto deadline = steady_clock::now() + std::chrono::seconds(20);
  while (!fs::exists(record) && steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  std::_Exit(::waitpid(-1, nullptr, WNOHANG) < 0 && errno == ECHILD ? 0 : 2);
}

TEST_F(PdfViewer, OurOwnEntriesAreNeverTheViewer) {
  EXPECT_TRUE(IsOwnDesktopEntry("frostmark.desktop"));
  EXPECT_TRUE(IsOwnDesktopEntry("frostmark-demo.desktop"));
  EXPECT_FALSE(IsOwnDesktopEntry("org.gnome.Evince.desktop"));

  // No viewer at all, or only entries of ours (the menu entry the user chose
  // under "Open With", or a copy of it a desktop wrote under another name).
  Entry("frostmark.desktop", "frostmark", "application/pdf;");
  Entry("userapp-frostmark-4KQ1.desktop", "frostmark", "application/pdf;");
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
    Handlers(c.handlers);
    fs::remove(root_ / "config" / "mimeapps.list");
    if (c.user_default) UserDefault(c.user_default);
    EXPECT_EXIT(LaunchAndExit(report_, Record("ours")), ::testing::ExitedWithCode(1), "");
  }
  EXPECT_FALSE(fs::exists(Record("ours")));
}

TEST_F(PdfViewer, TheFirstViewerInTheDesktopsOrderGetsTheReport) {
  Entry("frostmark.desktop", "frostmark", "application/pdf;");
  Entry("userapp-frostmark-4KQ1.desktop", "frostmark", "application/pdf;");
  Viewer("mupdf");
  Viewer("evince");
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
    Handlers(c.handlers);
    fs::remove(root_ / "config" / "mimeapps.list");
    if (c.user_default) UserDefault(c.user_default);
    for (const char* who : {"ours", "mupdf", "evince"}) fs::remove(Record(who));
    EXPECT_EXIT(LaunchAndExit(report_, Record(c.expected)), ::testing::ExitedWithCode(0), "");
    EXPECT_EQ(Started(c.expected), report_);
    for (const char* who : {"ours", "mupdf", "evince"}) {
      if (std::string(who) != c.expected) {
        EXPECT_FALSE(fs::exists(Record(who))) << who;
      }
    }
  }
}

TEST_F(PdfViewer, TheCommandLineWaitsForTheDesktopOnlySoLong) {
  std::ostringstream messages;
  HeadlessUserServices user(messages);
  // A desktop whose entry can never be read (a FIFO nobody writes): the
  // lookup never ends, and the caller gives up after its time limit.
  Viewer("mupdf");
  Handlers("stuck.desktop;mupdf.desktop;");
  ASSERT_EQ(::mkfifo((Applications() / "stuck.desktop").c_str(), 0600), 0);
  user.viewer_time_limit = std::chrono::milliseconds(500);
  EXPECT_EXIT(std::_Exit(user.OpenDocument(report_) ? 0 : 1), ::testing::ExitedWithCode(1), "");
  EXPECT_EQ(messages.str(), "");
}

}  // namespace
}  // namespace fm
