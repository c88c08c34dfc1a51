// Reports made by a released version, kept under tests/data/released-VERSION:
// every later frostmark-cli must judge them exactly as that version did (seal,
// signature state, trust through the issuer kept beside them). A report in an
// archive cannot be made again: a change that breaks one of these is a
// decision to break every such report, never an accident.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "support/RunCommand.h"
#include "support/ScratchDir.h"

namespace {

namespace fs = std::filesystem;
using fm::test::CommandResult;
using fm::test::Quoted;

const fs::path kReleased = fs::path(FROSTMARK_TEST_DATA) / "released-1.0.129";

CommandResult Cli(const std::string& args, const fs::path& dir) {
  return fm::test::RunCommand(
      "cd " + Quoted(dir.string()) + " && XDG_DATA_HOME=" + Quoted((dir / "data").string()) +
      " SSL_CERT_FILE=none.pem SSL_CERT_DIR=none " + Quoted(FROSTMARK_CLI) + " " + args);
}

TEST(ReleasedReports, AreJudgedAsTheReleaseJudgedThem) {
  const fm::test::ScratchDir dir;
  for (const char* name : {"unsigned.pdf", "signed.pdf", "issuer.pem"})
    fs::copy_file(kReleased / name, dir / name);
  // A trusted certificate others may change is refused, whatever the checkout's umask.
  fs::permissions(dir / "issuer.pem", fs::perms::owner_read | fs::perms::owner_write |
                                          fs::perms::group_read | fs::perms::others_read);

  const CommandResult run =
      Cli("validate --json --trust issuer.pem unsigned.pdf signed.pdf", dir.path());
  EXPECT_EQ(run.status, 0) << run.err;
  std::ifstream expected(kReleased / "validate.json");
  EXPECT_EQ(nlohmann::json::parse(run.out), nlohmann::json::parse(expected)) << run.out;

  // The signed one is trusted only through its issuer.
  EXPECT_EQ(Cli("validate --require-signature --trust issuer.pem signed.pdf", dir.path()).status,
            0);
  EXPECT_EQ(Cli("validate --require-signature signed.pdf", dir.path()).status, 5);
}

}  // namespace
