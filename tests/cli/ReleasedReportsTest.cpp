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

// Whether actual says everything expected says, with the same values: a later
// version may add to what it prints (new keys), never change or drop a key the
// released one printed.
::testing::AssertionResult SaysAllOf(const nlohmann::json& actual, const nlohmann::json& expected,
                                     const std::string& at = "") {
  if (expected.is_object()) {
    if (!actual.is_object()) return ::testing::AssertionFailure() << at << " is no object";
    for (const auto& [key, value] : expected.items()) {
      if (!actual.contains(key))
        return ::testing::AssertionFailure() << at << "." << key << " is gone";
      if (auto inner = SaysAllOf(actual[key], value, at + "." + key); !inner) return inner;
    }
    return ::testing::AssertionSuccess();
  }
  if (expected.is_array()) {
    if (!actual.is_array() || actual.size() != expected.size())
      return ::testing::AssertionFailure() << at << " has another number of entries";
    for (std::size_t i = 0; i < expected.size(); ++i)
      if (auto inner = SaysAllOf(actual[i], expected[i], at + "[" + std::to_string(i) + "]");
          !inner)
        return inner;
    return ::testing::AssertionSuccess();
  }
  if (actual != expected)
    return ::testing::AssertionFailure() << at << " is " << actual << ", was " << expected;
  return ::testing::AssertionSuccess();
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
  EXPECT_TRUE(SaysAllOf(nlohmann::json::parse(run.out), nlohmann::json::parse(expected)))
      << run.out;

  // The signed one is trusted only through its issuer.
  EXPECT_EQ(Cli("validate --require-signature --trust issuer.pem signed.pdf", dir.path()).status,
            0);
  EXPECT_EQ(Cli("validate --require-signature signed.pdf", dir.path()).status, 5);
}

}  // namespace
