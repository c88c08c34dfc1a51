// Saving a report where it cannot be written: a full disk, a read-only folder,
// a name that is a folder, a folder that does not exist. The user is told
// which file and why; the save dialog comes back so another name can be chosen
// without reading the indicator again; the command line ends with status 7.
// No partial or temporary file is left, and the old file of that name is intact.
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>

#include "cli/CommandReport.h"
#include "model/Defaults.h"
#include "report/ComposeReport.h"
#include "report/SaveReport.h"
#include "seal/Validate.h"
#include "sim/SimulatedBus.h"
#include "support/ReportFixture.h"
#include "support/ScratchDir.h"

namespace fm {
namespace {

namespace fs = std::filesystem;

// Every file below a folder with its content.
std::map<std::string, std::string> Contents(const fs::path& folder) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    std::string content;
    if (entry.is_regular_file()) {
      std::ifstream file(entry.path(), std::ios::binary);
      content.assign(std::istreambuf_iterator<char>(file), {});
    }
    files[fs::relative(entry.path(), folder).string()] = content;
  }
  return files;
}

// Gives this test process mount points of its own, which vanish with it even
// when it crashes. Empty on success, else why small file systems cannot be
// made here.
std::string PrivateMounts() {
  static const std::string reason = []() -> std::string {
    if (::geteuid() != 0) return "mounting a small file system needs root";
    if (::unshare(CLONE_NEWNS) != 0 ||
        ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
      return std::string("no mount namespace of our own: ") + std::strerror(errno);
    }
    return {};
  }();
  return reason;
}

// A tmpfs of 64 KiB at folder; empty on success, else why not.
std::string MountSmallFileSystem(const fs::path& folder) {
  if (std::string reason = PrivateMounts(); !reason.empty()) return reason;
  fs::create_directories(folder);
  if (::mount("tmpfs", folder.c_str(), "tmpfs", 0, "size=64k") != 0) {
    return std::string("cannot mount a tmpfs: ") + std::strerror(errno);
  }
  return {};
}

class SaveFailure : public ::testing::Test {
 protected:
  // Before the scratch folder goes.
  void TearDown() override {
    for (const fs::path& mount : mounts_) ::umount2(mount.c_str(), MNT_DETACH);
  }

  std::unique_ptr<TpdfReport> Report() {
    device_info_t info{};
    std::memcpy(info.serial, "AB1C", 4);
    info.run_number = 7;
    info.start_time = info.first_reading_time = 1790000000;
    info.last_reading_time = 1790000000 + 86400;
    const device_config_t config = default_config();
    const device_counters_t counters{};
    return BuildReport(info, config, counters, job_.Environment());
  }

  // A folder where saving fails, with an old report in it; the path to save
  // to, or empty with the reason the test is skipped.
  struct Place {
    std::string target;
    std::string skip;
  };

  Place FullDisk() {
    const fs::path folder = dir_ / "full";
    if (std::string reason = MountSmallFileSystem(folder); !reason.empty()) return {{}, reason};
    mounts_.push_back(folder);
    std::ofstream(folder / "report.pdf") << "the old report";
    // Whatever room is left, filled.
    std::ofstream filler(folder / "filler", std::ios::binary);
    const std::string block(4096, 'f');
    while (filler.write(block.data(), static_cast<std::streamsize>(block.size())) &&
           filler.flush()) {
    }
    return {(folder / "report.pdf").string(), {}};
  }

  Place ReadOnlyFolder() {
    const fs::path folder = dir_ / "read-only";
    if (std::string reason = MountSmallFileSystem(folder); !reason.empty()) return {{}, reason};
    mounts_.push_back(folder);
    std::ofstream(folder / "report.pdf") << "the old report";
    if (::mount(nullptr, folder.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) != 0) {
      return {{}, std::string("cannot make the tmpfs read-only: ") + std::strerror(errno)};
    }
    return {(folder / "report.pdf").string(), {}};
  }

  Place NameOfAFolder() {
    const fs::path folder = dir_ / "taken";
    fs::create_directories(folder / "report.pdf");
    std::ofstream(folder / "report.pdf" / "inside.txt") << "kept";
    return {(folder / "report.pdf").string(), {}};
  }

  Place MissingFolder() {
    fs::create_directories(dir_ / "missing");
    return {(dir_ / "missing" / "gone" / "report.pdf").string(), {}};
  }

  const test::ScratchDir scratch_;
  const fs::path& dir_ = scratch_.path();
  std::vector<fs::path> mounts_;
  test::ReportFixture job_;
};

TEST_F(SaveFailure, TheMessageThenTheDialogAgainAndNothingPartialLeft) {
  const struct {
    const char* what;
    std::function<Place()> make;
    const char* reason;
  } cases[] = {
      {"a full disk", [this] { return FullDisk(); }, "No space left on device"},
      {"a read-only folder", [this] { return ReadOnlyFolder(); }, "Read-only file system"},
      {"the name of a folder", [this] { return NameOfAFolder(); }, "Is a directory"},
      {"a folder that does not exist", [this] { return MissingFolder(); },
       "No such file or directory"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const Place place = c.make();
    if (!place.skip.empty()) {
      std::cout << "[  SKIPPED ] " << c.what << ": " << place.skip << '\n';
      continue;
    }
    const fs::path folder = fs::path(place.target).parent_path();
    const bool existed = fs::exists(folder);
    const auto before = existed ? Contents(folder) : std::map<std::string, std::string>{};
    const std::string message =
        "The report could not be saved to " + place.target + ": " + c.reason;

    // The user picks the failing name, then another one.
    const std::string second = (dir_ / (std::string(c.what) + ".pdf")).string();
    job_.user = test::ScriptedUserServices();
    job_.user.save_answers = {place.target, second};
    const SaveOutcome saved = SaveSealedReport(Report(), job_.save_dialog, job_.user, job_.texts);
    EXPECT_EQ(job_.user.messages, std::vector<std::string>{message});
    EXPECT_EQ(job_.user.proposed_names.size(), 2u) << "the dialog came back";
    EXPECT_EQ(saved.status, SaveOutcome::Status::kSaved);
    EXPECT_EQ(job_.user.opened, std::vector<std::string>{second});
    EXPECT_TRUE(ValidateReportFile(second));

    // The user gives up after the message.
    job_.user = test::ScriptedUserServices();
    job_.user.save_answers = {place.target};
    const SaveOutcome given_up =
        SaveSealedReport(Report(), job_.save_dialog, job_.user, job_.texts);
    EXPECT_EQ(given_up.status, SaveOutcome::Status::kFailed);
    EXPECT_EQ(given_up.error, message);
    EXPECT_TRUE(job_.user.opened.empty());

    // The command line: the message, status 7, nothing written.
    SimulatedBus sim(BuiltinScenario());
    std::ostringstream out, err;
    EXPECT_EQ(cli::RunReport(sim, {place.target, false}, out, err), 7);
    EXPECT_EQ(out.str(), "");
    EXPECT_NE(err.str().find(place.target + ": " + c.reason), std::string::npos) << err.str();

    ASSERT_EQ(fs::exists(folder), existed);
    if (existed) {
      EXPECT_EQ(Contents(folder), before) << "the folder changed";
    }
  }
}

}  // namespace
}  // namespace fm
