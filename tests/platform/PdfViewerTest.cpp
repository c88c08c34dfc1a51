// Which program gets a saved report, asked of xdg-mime on a desktop of our own:
// private XDG data and config folders holding this program's desktop entries and
// a stand-in viewer's, each of which records what it was started with.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "platform/HeadlessUserServices.h"
#include "platform/PdfViewer.h"
#include "support/ScratchDir.h"

namespace fm {
namespace {

namespace fs = std::filesystem;

// Waits until every process this one started has ended (its zombie does not
// count), so that whatever an opener was to start, in its foreground, has run.
// False when one still runs after a minute.
bool ChildrenEnded() {
  const std::string parent = std::to_string(::getpid());
  for (int i = 0; i < 1200; ++i) {
    bool running = false;
    for (const auto& entry : fs::directory_iterator("/proc")) {
      const std::string pid = entry.path().filename().string();
      if (pid.find_first_not_of("0123456789") != std::string::npos) continue;
      // "pid (name) state ppid ...", where the name may hold anything.
      std::ifstream file(entry.path() / "stat");
      const std::string stat((std::istreambuf_iterator<char>(file)), {});
      const std::size_t after_name = stat.rfind(')');
      if (after_name == std::string::npos) continue;
      std::istringstream fields(stat.substr(after_name + 1));
      std::string state, ppid;
      fields >> state >> ppid;
      running = running || (ppid == parent && state != "Z");
    }
    if (!running) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

class PdfViewer : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(Applications());
    fs::create_directories(root_ / "config");
    fs::create_directories(root_ / "system");
    ::setenv("XDG_DATA_HOME", (root_ / "data").c_str(), 1);
    ::setenv("XDG_DATA_DIRS", (root_ / "system").c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (root_ / "config").c_str(), 1);
    ::setenv("XDG_CONFIG_DIRS", (root_ / "system").c_str(), 1);
    // A desktop xdg-utils knows nothing special about.
    for (const char* name :
         {"XDG_CURRENT_DESKTOP", "DESKTOP_SESSION", "KDE_FULL_SESSION", "GNOME_DESKTOP_SESSION_ID",
          "MATE_DESKTOP_SESSION_ID", "WAYLAND_DISPLAY", "BROWSER"}) {
      ::unsetenv(name);
    }
    // xdg-open looks for a desktop entry only with a display; none is opened.
    ::setenv("DISPLAY", ":0", 1);
    Entry("frostmark.desktop", "ours", "");
    Entry("frostmark-validate.desktop", "ours", "application/pdf;");
  }

  fs::path Applications() const { return root_ / "data" / "applications"; }
  fs::path Record(const std::string& who) const { return root_ / (who + ".started"); }

  // A desktop entry whose program records its argument in <who>.started (whole
  // once it is there: written aside, then renamed).
  void Entry(const std::string& name, const std::string& who, const std::string& mime_types) {
    const fs::path script = root_ / (who + ".sh");
    const std::string record = Record(who).string();
    std::ofstream(script) << "#!/bin/sh\nprintf '%s' \"$1\" > '" << record << ".part' && mv '"
                          << record << ".part' '" << record << "'\n";
    fs::permissions(script, fs::perms::owner_all);
    std::ofstream(Applications() / name)
        << "[Desktop Entry]\nType=Application\nName=" << who << "\nExec=" << script.string()
        << " %f\n"
        << (mime_types.empty() ? "" : "MimeType=" + mime_types + "\n");
  }

  // The desktop's list of PDF handlers in this order, as update-desktop-database writes it.
  void Handlers(const std::string& list) {
    std::ofstream(Applications() / "mimeinfo.cache")
        << "[MIME Cache]\napplication/pdf=" << list << "\n";
  }
  void UserDefault(const std::string& entry) {
    std::ofstream(root_ / "config" / "mimeapps.list")
        << "[Default Applications]\napplication/pdf=" << entry << "\n";
  }

  // What the program started by the opener received, waiting for it (the
  // opener is a shell script: on a busy machine it takes a while).
  std::string Started(const std::string& who) const {
    for (int i = 0; i < 600 && !fs::exists(Record(who)); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    std::ifstream in(Record(who));
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  const test::ScratchDir scratch_;
  const fs::path& root_ = scratch_.path();
};

TEST_F(PdfViewer, OurOwnEntriesAreNeverTheViewer) {
  for (const char* entry :
       {"frostmark.desktop", "frostmark-validate.desktop", "frostmark-demo.desktop"}) {
    EXPECT_TRUE(IsOwnDesktopEntry(entry)) << entry;
  }
  EXPECT_FALSE(IsOwnDesktopEntry("org.gnome.Evince.desktop"));

  Entry("viewer.desktop", "viewer", "application/pdf;");
  const struct {
    const char* desktop;
    const char* handlers;      // mimeinfo.cache order
    const char* user_default;  // mimeapps.list, or none
    const char* expected;
  } cases[] = {
      {"only our entry takes PDFs", "frostmark-validate.desktop;", nullptr,
       "frostmark-validate.desktop"},
      {"ours listed first", "frostmark-validate.desktop;viewer.desktop;", nullptr,
       "frostmark-validate.desktop"},
      {"the viewer listed first", "viewer.desktop;frostmark-validate.desktop;", nullptr,
       "viewer.desktop"},
      {"the user chose the viewer", "frostmark-validate.desktop;viewer.desktop;", "viewer.desktop",
       "viewer.desktop"},
      {"the user chose ours", "viewer.desktop;frostmark-validate.desktop;",
       "frostmark-validate.desktop", "frostmark-validate.desktop"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.desktop);
    Handlers(c.handlers);
    fs::remove(root_ / "config" / "mimeapps.list");
    if (c.user_default) UserDefault(c.user_default);
    EXPECT_EQ(DefaultPdfHandler(), c.expected);
    EXPECT_EQ(PdfViewerAvailable(), std::string(c.expected) == "viewer.desktop");
  }
}

TEST_F(PdfViewer, TheOpenerHandsTheReportToTheViewerOrToNobody) {
  std::ostringstream messages;
  HeadlessUserServices user(messages);
  user.open_documents = true;
  const std::string report = (root_ / "saved report.pdf").string();
  std::ofstream(report) << "%PDF-1.4\n";

  // Ours is the default: nothing is started, the caller shows the path.
  Handlers("frostmark-validate.desktop;");
  EXPECT_FALSE(user.OpenDocument(report));
  ASSERT_TRUE(ChildrenEnded()) << "an opener still runs after a minute";
  EXPECT_FALSE(fs::exists(Record("ours")));

  // Another viewer is the default: it gets the report.
  Entry("viewer.desktop", "viewer", "application/pdf;");
  UserDefault("viewer.desktop");
  EXPECT_TRUE(user.OpenDocument(report));
  EXPECT_EQ(Started("viewer"), report);
  EXPECT_FALSE(fs::exists(Record("ours")));
  EXPECT_EQ(messages.str(), "");
}

}  // namespace
}  // namespace fm
