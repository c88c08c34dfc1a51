// The data folders on Linux: what the program makes is the user's alone
// whatever the umask; what others could have changed or read is refused with
// the fix named; a private file is written once, by one writer.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include "platform/DataFolders.h"
#include "platform/SaveFile.h"
#include "support/ScratchDir.h"

namespace fm {
namespace {

namespace fs = std::filesystem;

unsigned Mode(const fs::path& path) {
  struct stat st {};
  ::lstat(path.c_str(), &st);
  return st.st_mode & 07777;
}

// Runs body under umask 000, the umask restored after.
template <typename Body>
void WithOpenUmask(Body body) {
  const mode_t old = ::umask(0);
  body();
  ::umask(old);
}

std::string RefusalOf(void (*check)(const std::string&), const std::string& path) {
  try {
    check(path);
  } catch (const EDataFolderError& e) {
    return e.what();
  }
  return "accepted";
}

TEST(DataFoldersTest, FoldersFollowXdgAndAreMadePrivate) {
  test::ScratchDir scratch;
  const std::string data = (scratch / "share").string();
  ::setenv("XDG_DATA_HOME", data.c_str(), 1);
  EXPECT_EQ(SigningFolder(), data + "/frostmark/signing");
  EXPECT_EQ(SigningIdentityFile(SigningFolder()), data + "/frostmark/signing/identity.pem");
  const auto trust = TrustFolders();
  ASSERT_EQ(trust.size(), 2u);
  EXPECT_EQ(trust[0].path, data + "/frostmark/trusted");
  EXPECT_EQ(trust[0].use, DataUse::kUserTrust);
  EXPECT_EQ(trust[1].use, DataUse::kMachineTrust);
  ::setenv("XDG_DATA_HOME", "/nonexistent/frostmark-tests/data", 1);

  WithOpenUmask([&] { MakePrivateFolder(data + "/frostmark/signing"); });
  for (const char* folder : {"share", "share/frostmark", "share/frostmark/signing"})
    EXPECT_EQ(Mode(scratch / folder), 0700u) << folder;
  EXPECT_FALSE(CheckDataFolder((scratch / "share/none").string(), DataUse::kUserTrust));
}

TEST(DataFoldersTest, WhatOthersCouldChangeOrReadIsRefused) {
  test::ScratchDir scratch;
  const std::string folder = (scratch / "frostmark").string();
  MakePrivateFolder(folder + "/trusted");
  auto check = [](const std::string& path) { CheckDataFolder(path, DataUse::kUserTrust); };
  EXPECT_EQ(RefusalOf(check, folder + "/trusted"), "accepted");

  // A writable folder anywhere above: another user could swap what is below.
  fs::permissions(folder, fs::perms::group_write, fs::perm_options::add);
  EXPECT_EQ(RefusalOf(check, folder + "/trusted"),
            folder + " can be changed by other users: run chmod go-w '" + folder + "'");
  // Nothing is made below it before the refusal.
  EXPECT_EQ(RefusalOf(MakePrivateFolder, folder + "/signing/new"),
            folder + " can be changed by other users: run chmod go-w '" + folder + "'");
  EXPECT_FALSE(fs::exists(folder + "/signing"));
  fs::permissions(folder, fs::perms::group_write, fs::perm_options::remove);

  // A secret others can read; a link where a file of its own belongs.
  const std::string secret = folder + "/trusted/key";
  std::ofstream(secret) << "k";
  fs::permissions(secret, fs::perms::owner_read | fs::perms::owner_write | fs::perms::others_read);
  try {
    ReadDataFile(secret, DataUse::kSecret, 100);
    ADD_FAILURE() << "a secret readable by others was read";
  } catch (const EDataFolderError& e) {
    EXPECT_EQ(std::string(e.what()),
              secret + " can be read by other users: run chmod go-rwx '" + secret + "'");
  }
  EXPECT_EQ(ReadDataFile(secret, DataUse::kUserTrust, 100), "k");
  fs::create_symlink(secret, folder + "/trusted/link");
  EXPECT_THROW(ReadDataFile(folder + "/trusted/link", DataUse::kUserTrust, 100), EDataFolderError);
  EXPECT_EQ(ReadDataFile(folder + "/trusted/none", DataUse::kUserTrust, 100), std::nullopt);
  EXPECT_THROW(ReadDataFile(secret, DataUse::kUserTrust, 0), EDataFolderError);  // too large
}

TEST(DataFoldersTest, APrivateFileIsWrittenOnceByOneWriter) {
  test::ScratchDir scratch;
  const std::string file = (scratch / "identity.pem").string();
  WithOpenUmask([&] { SavePrivateFile(file, "key", 3); });
  EXPECT_EQ(Mode(file), 0600u);
  try {
    SavePrivateFile(file, "other", 5);
    ADD_FAILURE() << "an existing file was replaced";
  } catch (const EFCreateError& e) {
    EXPECT_EQ(e.Code(), EEXIST);
  }
  // Of writers racing for one name, exactly one wins; no temporary stays.
  const std::string raced = (scratch / "raced").string();
  std::atomic<int> won{0};
  std::vector<std::thread> writers;
  for (int i = 0; i < 8; ++i) {
    writers.emplace_back([&] {
      try {
        SavePrivateFile(raced, "x", 1);
        ++won;
      } catch (const EFCreateError&) {
      }
    });
  }
  for (auto& writer : writers) writer.join();
  EXPECT_EQ(won, 1);
  EXPECT_EQ(std::distance(fs::directory_iterator(scratch.path()), fs::directory_iterator()), 2);
  // A link planted at the name is never written through.
  const std::string target = (scratch / "target").string();
  fs::create_symlink(target, scratch / "planted");
  EXPECT_THROW(SavePrivateFile((scratch / "planted").string(), "x", 1), EFCreateError);
  EXPECT_FALSE(fs::exists(target));
}

}  // namespace
}  // namespace fm
