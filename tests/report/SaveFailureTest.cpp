// Saving a report where it cannot be written: a full disk, a read-only folder,
// a name that is a folder, a folder that does not exist. The user is told
// which file and why; the save dialog comes back so another name can be chosen
// without reading the indicator again; the command line ends with status 7.
// No partial or temporary file is left, and the old file of that name is intact.
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/fsuid.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <thread>
#include <vector>

#include "cli/CommandReport.h"
#include "model/Defaults.h"
#include "report/ComposeReport.h"
#include "report/SaveReport.h"
#include "seal/Validate.h"
#include "sim/SimulatedBus.h"
#include "support/NotTried.h"
#include "support/ReportFixture.h"
#include "support/ScratchDir.h"

namespace fm {
namespace {

// report --force -o path, as frostmark-cli asks it.
JobRequest ForcedReport(const std::string& path) {
  JobRequest request = ReportRequest({ReportTarget::Kind::kPath, path, true, nullptr, false});
  request.show_result = false;
  return request;
}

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
  std::vector<std::string> not_tried;  // the cases that cannot be made here, with why
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const Place place = c.make();
    if (!place.skip.empty()) {
      not_tried.push_back(std::string(c.what) + ": " + place.skip);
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
    EXPECT_EQ(cli::RunReport(sim, ForcedReport(place.target), out, err), 7);
    EXPECT_EQ(out.str(), "");
    EXPECT_NE(err.str().find(place.target + ": " + c.reason), std::string::npos) << err.str();

    ASSERT_EQ(fs::exists(folder), existed);
    if (existed) {
      EXPECT_EQ(Contents(folder), before) << "the folder changed";
    }
  }
  if (not_tried.size() == std::size(cases)) {
    GTEST_SKIP() << "not run: " << test::JoinNotTried(not_tried);
  }
  test::NoteNotTried(not_tried);
}

// What stands at the chosen name decides: a missing name or a regular file the
// user may write gets the report (a replaced one keeps its permission bits and
// owner); anything else is refused with the message naming it, and is left
// exactly as it was. Nothing else appears beside it either way.
TEST_F(SaveFailure, WhatStandsAtTheTarget) {
  const fs::path folder = dir_ / "target";
  fs::create_directories(folder);
  // Writable by anyone: one case saves as another user.
  fs::permissions(folder, fs::perms(0777));
  const mode_t umask_before = ::umask(022);
  const bool root = ::geteuid() == 0;
  constexpr uid_t kNobody = 65534;

  const auto old_report = [&](const char* name, mode_t mode) {
    const fs::path path = folder / name;
    std::ofstream(path) << "the old report";
    ::chmod(path.c_str(), mode);
    if (root) {
      EXPECT_EQ(::chown(path.c_str(), kNobody, kNobody), 0);
    }
    return path;
  };
  const struct Case {
    const char* what;
    std::function<fs::path()> make;
    const char* refusal;  // the reason, or null when saved
    mode_t mode;          // saved: the file's permission bits
    bool as_nobody = false;
  } cases[] = {
      {"a missing name", [&] { return folder / "new.pdf"; }, nullptr, 0644},
      {"a report of mode 0600", [&] { return old_report("private.pdf", 0600); }, nullptr, 0600},
      {"a report of mode 0640", [&] { return old_report("shared.pdf", 0640); }, nullptr, 0640},
      {"a name of 250 bytes", [&] { return folder / (std::string(246, 'n') + ".pdf"); }, nullptr,
       0644},
      {"a name of 255 bytes", [&] { return folder / (std::string(251, 'n') + ".pdf"); }, nullptr,
       0644},
      {"a read-only report", [&] { return old_report("read-only.pdf", 0444); }, "Permission denied",
       0, true},
      {"a FIFO",
       [&] {
         const fs::path path = folder / "fifo.pdf";
         EXPECT_EQ(::mkfifo(path.c_str(), 0644), 0);
         return path;
       },
       "Not a regular file", 0},
      {"a device node",
       [&] {
         const fs::path path = folder / "null.pdf";
         if (!root || ::mknod(path.c_str(), S_IFCHR | 0666, ::makedev(1, 3)) != 0)
           return fs::path();
         return path;
       },
       "Not a regular file", 0},
      {"/dev/null", [] { return fs::path("/dev/null"); }, "Not a regular file", 0},
      {"a directory", [&] { return folder / "folder.pdf"; }, "Is a directory", 0},
  };
  fs::create_directory(folder / "folder.pdf");

  std::vector<std::string> not_tried;  // the cases that cannot be made here, with why
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path target = c.make();
    if (target.empty()) {
      not_tried.push_back(std::string(c.what) + ": making a device node needs root");
      continue;
    }
    struct stat before {};
    const bool existed = ::stat(target.c_str(), &before) == 0;
    const auto beside = Contents(folder);

    // The GUI's save and the command line's, as nobody when the case asks for it
    // (a thread of its own takes that file-system identity).
    SaveOutcome saved;
    int status = -1;
    std::ostringstream out, err;
    auto save = [&] {
      job_.user = test::ScriptedUserServices();
      job_.user.save_answers = {target.string()};
      saved = SaveSealedReport(Report(), job_.save_dialog, job_.user, job_.texts);
      if (c.refusal != nullptr) {
        SimulatedBus sim(BuiltinScenario());
        status = cli::RunReport(sim, ForcedReport(target.string()), out, err);
      }
    };
    if (!c.as_nobody || !root) {
      save();
    } else {
      bool changed = false;
      std::thread([&] {
        ::setfsgid(kNobody);
        ::setfsuid(kNobody);
        changed = ::setfsuid(static_cast<uid_t>(-1)) == kNobody;
        if (changed) save();
        ::setfsuid(0);
        ::setfsgid(0);
      }).join();
      if (!changed) {
        not_tried.push_back(std::string(c.what) + ": cannot take another user's identity");
        continue;
      }
    }

    struct stat after {};
    ASSERT_EQ(::stat(target.c_str(), &after), 0);
    if (c.refusal == nullptr) {
      EXPECT_EQ(saved.status, SaveOutcome::Status::kSaved);
      EXPECT_TRUE(job_.user.messages.empty()) << job_.user.messages.front();
      EXPECT_TRUE(ValidateReportFile(target.string()));
      EXPECT_EQ(after.st_mode & 07777, c.mode);
      if (existed) {
        EXPECT_EQ(after.st_uid, before.st_uid);
        EXPECT_EQ(after.st_gid, before.st_gid);
      }
      auto now = Contents(folder);
      now.erase(fs::relative(target, folder).string());
      auto then = beside;
      then.erase(fs::relative(target, folder).string());
      EXPECT_EQ(now, then) << "something appeared beside the report";
      continue;
    }
    const std::string message =
        "The report could not be saved to " + target.string() + ": " + c.refusal;
    EXPECT_EQ(saved.status, SaveOutcome::Status::kFailed);
    EXPECT_EQ(job_.user.messages, std::vector<std::string>{message});
    EXPECT_EQ(status, 7);
    EXPECT_EQ(out.str(), "");
    EXPECT_NE(err.str().find(message), std::string::npos) << err.str();
    // Untouched: the same node with the same content.
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_mode, before.st_mode);
    EXPECT_EQ(after.st_size, before.st_size);
    EXPECT_EQ(Contents(folder), beside);
  }
  ::umask(umask_before);
  if (not_tried.size() == std::size(cases)) {
    GTEST_SKIP() << "not run: " << test::JoinNotTried(not_tried);
  }
  test::NoteNotTried(not_tried);
}

// A name with a line break cannot add a line to the message that names it.
TEST_F(SaveFailure, TheMessageEscapesTheFileName) {
  const fs::path target = dir_ / "missing" / "x.pdf\nThe report was saved";
  job_.user.save_answers = {target.string()};
  const SaveOutcome saved = SaveSealedReport(Report(), job_.save_dialog, job_.user, job_.texts);
  ASSERT_EQ(saved.status, SaveOutcome::Status::kFailed);
  EXPECT_EQ(saved.error, "The report could not be saved to " + (dir_ / "missing").string() +
                             "/x.pdf\\nThe report was saved: No such file or directory");
}

}  // namespace
}  // namespace fm
