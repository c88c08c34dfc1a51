// frostmark-cli as scripts use it: its command-line conventions, output, JSON
// and exit statuses, run as a separate process in a folder of its own.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <regex>
#include <sstream>
#include <thread>
#include <utility>

#include "support/HostileReports.h"
#include "support/RunCommand.h"
#include "support/ScratchDir.h"
#include "support/SmallFileSystem.h"

// The reports these tests make come from the simulated indicator: validate
// says so beneath the verdict of each.
#define SIMULATED_LINE(name) name ": Made from a simulated indicator — not a measurement\n"

// validate's output without the lines of a valid report's number and creation
// time (its time is the moment MakeReport ran).
// The lines a valid report's details add (its number, when it was made, the
// indicator's serial and verdict), taken out where a test is not about them.
std::string WithoutNumberLines(const std::string& out) {
  static const std::regex kNumberLine(
      ".*: (Report No\\. .*|Made [0-9].*|Indicator .*: .*|Отчет № .*|Создан [0-9].*|"
      "Индикатор .*: .*)");
  std::istringstream lines(out);
  std::string kept;
  for (std::string line; std::getline(lines, line);)
    if (!std::regex_match(line, kNumberLine)) kept += line + "\n";
  return kept;
}

namespace {

namespace fs = std::filesystem;
using Args = std::vector<std::string>;
using fm::test::CommandResult;
using fm::test::Quoted;

// Runs frostmark-cli with args in dir; with input, standard input is a pipe
// from that file; env (e.g. "LANG=ru_RU.UTF-8") changes its environment.
CommandResult Cli(const Args& args, const fs::path& dir, const std::string& input = {},
                  const std::string& env = {}) {
  std::string command = "cd " + Quoted(dir.string()) + " && ";
  if (!input.empty()) command += "cat " + Quoted(input) + " | ";
  if (!env.empty()) command += "env " + env + " ";
  command += Quoted(FROSTMARK_CLI);
  for (const auto& arg : args) command += " " + Quoted(arg);
  return fm::test::RunCommand(command);
}

std::string Read(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// The text of a report as pdftotext reads it.
std::string ReportText(const fs::path& path) {
  return fm::test::RunCommand("pdftotext " + Quoted(path.string()) + " -").out;
}

// The value of a key of the report's document information, e.g. the
// "D:20261215134949" of CreationDate; empty when there is none.
std::string InfoValue(const std::string& pdf, const std::string& key) {
  const std::string opening = "/" + key + " (";
  const std::size_t at = pdf.find(opening);
  if (at == std::string::npos) return {};
  const std::size_t from = at + opening.size();
  return pdf.substr(from, pdf.find(')', from) - from);
}

// Every line on standard error carries the program's name.
void ExpectPrefixedLines(const std::string& err, const std::string& context) {
  std::istringstream lines(err);
  std::string line;
  while (std::getline(lines, line)) {
    EXPECT_EQ(line.rfind("frostmark-cli: ", 0), 0u) << context << ": " << line;
  }
}

class CliTest : public ::testing::Test {
 protected:
  std::vector<std::string> Files() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
  // A report of the built-in indicator saved as name.
  void MakeReport(const std::string& name) {
    const CommandResult run = Cli({"report", "--simulate", "builtin", "-o", name}, dir);
    ASSERT_EQ(run.status, 0) << run.err;
  }
  const fm::test::ScratchDir scratch;
  const fs::path& dir = scratch.path();
};

TEST_F(CliTest, Conventions) {
  MakeReport("good.pdf");
  const struct {
    Args args;
    int status;
    const char* out;  // stdout starts with this
    const char* err;  // stderr starts with this ("" : empty)
  } cases[] = {
      {{"-h"}, 0, "Usage:\n  frostmark-cli validate", ""},
      {{"--help"}, 0, "Usage:\n  frostmark-cli validate", ""},
      {{"help"}, 0, "Usage:\n  frostmark-cli validate", ""},
      {{"help", "report"}, 0, "Usage:\n  frostmark-cli report", ""},
      {{"report", "--help"}, 0, "Usage:\n  frostmark-cli report", ""},
      {{"validate", "-h", "x"}, 0, "Usage:\n  frostmark-cli validate", ""},
      {{"dump", "--simulate", "builtin", "--help"}, 0, "Usage:\n  frostmark-cli dump", ""},
      {{"-V"}, 0, "frostmark-cli 1.", ""},
      {{"--version"}, 0, "frostmark-cli 1.", ""},
      {{"validate", "good.pdf", "--quiet"}, 0, "", ""},
      {{"validate", "-q", "--", "good.pdf"}, 0, "", ""},
      {{"validate", "--", "-q"},
       5,
       "-q: The report is invalid!\n",
       "frostmark-cli: -q: not found\n"},
      {{"validate", "good.pdf", "-"},
       5,
       "good.pdf: Validation successfull!\n" SIMULATED_LINE(
           "good.pdf") "good.pdf: Report No. b4e1-14\n",
       "frostmark-cli: -: no seal\n"},
      {{"report", "--simulate=builtin", "--output=r1.pdf"}, 0, "r1.pdf\n", ""},
      {{"report", "-or2.pdf", "--simulate", "builtin"}, 0, "r2.pdf\n", ""},
      {{}, 64, "", "frostmark-cli: a command is required"},
      {{"frobnicate"}, 64, "", "frostmark-cli: unknown command 'frobnicate'"},
      {{"--bogus"}, 64, "", "frostmark-cli: unknown option '--bogus'"},
      {{"validate"}, 64, "", "frostmark-cli: validate: a FILE is required"},
      {{"validate", "--bogus", "good.pdf"}, 64, "", "frostmark-cli: validate: unknown option"},
      {{"validate", "--json", "-q", "good.pdf"}, 64, "", "frostmark-cli: validate: --json and"},
      {{"report", "--json"}, 64, "", "frostmark-cli: report: unknown option '--json'"},
      {{"report", "--simulate"}, 64, "", "frostmark-cli: report: option '--simulate' needs"},
      {{"report", "--output", ""}, 64, "", "frostmark-cli: report: --output needs a file name"},
      {{"report", "--simulate", "builtin", "extra"}, 64, "", "frostmark-cli: report: unexpected"},
      {{"dump", "--force"}, 64, "", "frostmark-cli: dump: unknown option '--force'"},
      {{"dump", "--language", "de"}, 64, "", "frostmark-cli: dump: --language is en or ru"},
      {{"help", "frobnicate"}, 64, "", "frostmark-cli: help: unknown command"},
  };
  for (const auto& c : cases) {
    std::string line;
    for (const auto& arg : c.args) line += " " + arg;
    const CommandResult run = Cli(c.args, dir, "/dev/null");
    EXPECT_EQ(run.status, c.status) << line << "\n" << run.err;
    EXPECT_EQ(run.out.rfind(c.out, 0), 0u) << line << "\n" << run.out;
    if (*c.out == '\0' && c.status != 0) {
      EXPECT_EQ(run.out, "") << line;
    }
    if (*c.err == '\0') {
      EXPECT_EQ(run.err, "") << line;
    } else {
      EXPECT_EQ(run.err.rfind(c.err, 0), 0u) << line << "\n" << run.err;
    }
    ExpectPrefixedLines(run.err, line);
  }
  EXPECT_EQ(Files(), (std::vector<std::string>{"good.pdf", "r1.pdf", "r2.pdf"}));
}

TEST_F(CliTest, ReportFailuresAndTheirStatuses) {
  std::ofstream(dir / "none.json") << R"({"devices": []})";
  std::ofstream(dir / "unstarted.json")
      << R"({"devices": [{"info": {"start_time": 1000, "first_reading_time": 999}}]})";
  // No time recorded at all, a violation state: never started, as dump says.
  std::ofstream(dir / "zeros.json") << R"({"devices": [{"info": {"state": 3}}]})";
  std::ofstream(dir / "bad.json") << R"({"devices": [{"colour": "blue"}]})";
  fs::create_directory(dir / "taken.pdf");
  const struct {
    Args args;
    int status;
    const char* message;
  } cases[] = {
      {{"report", "--simulate", "none.json"},
       3,
       "Plug in the device before run or drag and drop the report for validation."},
      {{"report", "--simulate", "unstarted.json"}, 6, "The device was not started."},
      {{"report", "--simulate", "zeros.json"}, 6, "The device was not started."},
      {{"report", "--simulate", "builtin", "--output", "taken.pdf"},
       7,
       "The report could not be saved to taken.pdf: Is a directory"},
      {{"report", "--simulate", "builtin", "--output", "taken.pdf", "--force"},
       7,
       "The report could not be saved to taken.pdf: Is a directory"},
      {{"report", "--simulate", "bad.json"}, 64, "colour"},
  };
  for (const auto& c : cases) {
    const CommandResult run = Cli(c.args, dir);
    EXPECT_EQ(run.status, c.status) << c.message;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    EXPECT_EQ(run.out, "");
    ExpectPrefixedLines(run.err, c.message);
  }
  EXPECT_EQ(Files(), (std::vector<std::string>{"bad.json", "none.json", "taken.pdf",
                                               "unstarted.json", "zeros.json"}));
  EXPECT_TRUE(fs::is_empty(dir / "taken.pdf"));
}

TEST_F(CliTest, AnEarlierReportIsReplacedOnlyWithForce) {
  const CommandResult first = Cli({"report", "--simulate", "builtin"}, dir);
  ASSERT_EQ(first.status, 0) << first.err;
  const std::string name = first.out.substr(0, first.out.find('\n'));
  const std::string bytes = Read(dir / name);

  // The same run again, under the same proposed name: refused, the first intact.
  fs::last_write_time(dir / name, fs::file_time_type::clock::now() - std::chrono::hours(1));
  const auto written = fs::last_write_time(dir / name);
  const CommandResult second = Cli({"report", "--simulate", "builtin"}, dir);
  EXPECT_EQ(second.status, 7);
  EXPECT_EQ(second.out, "");
  EXPECT_NE(second.err.find(name), std::string::npos) << second.err;
  EXPECT_EQ(Read(dir / name), bytes);
  EXPECT_EQ(fs::last_write_time(dir / name), written);

  fs::permissions(dir / name, fs::perms::owner_read | fs::perms::owner_write);
  const CommandResult forced = Cli({"report", "--simulate", "builtin", "--force", "-o", name}, dir);
  EXPECT_EQ(forced.status, 0) << forced.err;
  EXPECT_NE(fs::last_write_time(dir / name), written);
  EXPECT_EQ(fs::status(dir / name).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(Files(), std::vector<std::string>{name});
}

TEST_F(CliTest, ReportToStandardOutput) {
  const CommandResult run = Cli({"report", "--simulate", "builtin", "-o", "-"}, dir);
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.out.rfind("%PDF-", 0), 0u);
  EXPECT_TRUE(Files().empty());  // nothing saved here, nothing left elsewhere by name
  std::ofstream(dir / "piped.pdf", std::ios::binary) << run.out;
  EXPECT_EQ(Cli({"validate", "piped.pdf"}, dir).status, 0);
}

TEST_F(CliTest, ValidateJsonForEveryKindOfOperand) {
  MakeReport("good.pdf");
  std::string tampered = Read(dir / "good.pdf");
  tampered[tampered.size() / 2] ^= 1;
  std::ofstream(dir / "tampered.pdf", std::ios::binary) << tampered;
  std::ofstream(dir / "plain.txt") << "not a report";
  // The two binary shapes of "no seal": a zero byte before the seal's key (where
  // the search for it ends), and a seal cut off by the end of the file.
  const std::string good = Read(dir / "good.pdf");
  std::ofstream(dir / "zero.pdf", std::ios::binary) << good.substr(0, 9) + '\0' + good.substr(9);
  std::ofstream(dir / "cut.pdf", std::ios::binary) << good.substr(0, good.find("/Validata") + 20);
  std::ofstream(dir / "locked.pdf") << tampered;
  fs::permissions(dir / "locked.pdf", fs::perms::none);
  fs::create_directory(dir / "folder");
  const std::string odd = "line\nbreak \xff.pdf";  // a newline and a byte that is not UTF-8
  fs::copy_file(dir / "good.pdf", dir / odd);

  const CommandResult run =
      Cli({"validate", "--json", "good.pdf", "tampered.pdf", "missing.pdf", "locked.pdf", "folder",
           "plain.txt", "zero.pdf", "cut.pdf", odd, "good.pdf"},
          dir);
  EXPECT_EQ(run.status, 5);
  const auto json = nlohmann::json::parse(run.out);
  EXPECT_EQ(json["schema"], 1);
  EXPECT_EQ(json["valid"], false);
  const bool root = ::geteuid() == 0;  // root reads whatever the mode says
  const struct {
    const char* name;
    const char* reason;  // null: valid
  } expected[] = {
      {"good.pdf", nullptr},
      {"tampered.pdf", "seal does not match"},
      {"missing.pdf", "not found"},
      {"locked.pdf", root ? "seal does not match" : "permission denied"},
      {"folder", "not a regular file"},
      {"plain.txt", "no seal"},
      {"zero.pdf", "no seal"},
      {"cut.pdf", "no seal"},
      {"line\nbreak \xef\xbf\xbd.pdf", nullptr},
      {"good.pdf", nullptr},
  };
  ASSERT_EQ(json["files"].size(), std::size(expected)) << run.out;
  for (std::size_t i = 0; i < std::size(expected); ++i) {
    const auto& file = json["files"][i];
    EXPECT_EQ(file["name"], expected[i].name) << i;
    EXPECT_EQ(file["verdict"], expected[i].reason ? "invalid" : "valid") << i;
    if (expected[i].reason) {
      EXPECT_EQ(file["reason"], expected[i].reason) << i;
    } else {
      EXPECT_TRUE(file["reason"].is_null()) << i;
    }
  }
  EXPECT_EQ(json["files"][8]["name_hex"], "6c696e650a627265616b20ff2e706466");
  EXPECT_FALSE(json["files"][0].contains("name_hex"));

  // The same names as text: one line per file, however the names look.
  const CommandResult text = Cli({"validate", "good.pdf", odd, "folder"}, dir);
  EXPECT_EQ(text.status, 5);
  EXPECT_EQ(WithoutNumberLines(text.out),
            "good.pdf: Validation successfull!\n" SIMULATED_LINE("good.pdf")
            "line\\nbreak \\377.pdf: Validation successfull!\n" SIMULATED_LINE(
                "line\\nbreak \\377.pdf") "folder: The report is invalid!\n");
  EXPECT_EQ(text.err, "frostmark-cli: folder: not a regular file\n");
}

// validate names a valid report as the desktop's box does, on lines of its
// own, in the chosen language; --json gives the number and creation time (UTC).
TEST_F(CliTest, ValidateNamesTheReportAndWhenItWasMade) {
  MakeReport("good.pdf");
  const CommandResult text = Cli({"validate", "good.pdf"}, dir);
  std::smatch made;
  ASSERT_TRUE(std::regex_search(
      text.out, made,
      std::regex("\ngood\\.pdf: Report No\\. b4e1-14\ngood\\.pdf: Made [0-9]{2}/[0-9]{2}/[0-9]{2} "
                 "([0-9]{2}:[0-9]{2}:[0-9]{2})\n")))
      << text.out;
  const CommandResult russian = Cli({"validate", "--language", "ru", "good.pdf"}, dir);
  EXPECT_NE(russian.out.find("\ngood.pdf: Отчет № b4e1-14\ngood.pdf: Создан "), std::string::npos)
      << russian.out;
  const auto json = nlohmann::json::parse(Cli({"validate", "--json", "good.pdf"}, dir).out);
  EXPECT_EQ(json["files"][0]["number"], "b4e1-14");
  const std::string created = json["files"][0]["created"];
  EXPECT_TRUE(std::regex_match(created, std::regex("[0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9:]{8}Z")))
      << created;
  EXPECT_EQ(created.substr(11, 8), made[1].str());  // the tests run in UTC
  // An invalid file says nothing of itself.
  std::ofstream(dir / "plain.txt") << "no report";
  const auto invalid = nlohmann::json::parse(Cli({"validate", "--json", "plain.txt"}, dir).out);
  EXPECT_TRUE(invalid["files"][0]["number"].is_null());
  EXPECT_TRUE(invalid["files"][0]["created"].is_null());
}

// The reasons on standard error follow --language like the verdicts; --json
// keeps its English words.
TEST_F(CliTest, ReasonsInTheChosenLanguage) {
  MakeReport("good.pdf");
  std::string tampered = Read(dir / "good.pdf");
  tampered[100] ^= 1;
  std::ofstream(dir / "tampered.pdf", std::ios::binary) << tampered;
  const struct {
    Args args;
    const char* english;
    const char* russian;
  } cases[] = {
      {{"missing.pdf"}, "missing.pdf: not found", "missing.pdf: файл не найден"},
      {{"."}, ".: not a regular file", ".: не обычный файл"},
      {{"tampered.pdf"},
       "tampered.pdf: seal does not match",
       "tampered.pdf: контрольная печать не совпадает"},
      {{"--require-signature", "good.pdf"}, "good.pdf: not signed", "good.pdf: не подписан"},
  };
  for (const auto& c : cases) {
    for (const auto& [language, expected] : {std::pair{"en", c.english}, {"ru", c.russian}}) {
      Args args = {"validate", "--language", language};
      args.insert(args.end(), c.args.begin(), c.args.end());
      const CommandResult run = Cli(args, dir);
      EXPECT_EQ(run.status, 5);
      EXPECT_EQ(run.err, "frostmark-cli: " + std::string(expected) + "\n") << language;
    }
  }
  const auto json = nlohmann::json::parse(
      Cli({"validate", "--json", "--language", "ru", "missing.pdf"}, dir).out);
  EXPECT_EQ(json["files"][0]["reason"], "not found");
}

TEST_F(CliTest, ValidatingAPipeEqualsValidatingTheFile) {
  MakeReport("good.pdf");
  std::string tampered = Read(dir / "good.pdf");
  tampered[100] ^= 1;
  std::ofstream(dir / "tampered.pdf", std::ios::binary) << tampered;
  for (const char* name : {"good.pdf", "tampered.pdf"}) {
    const CommandResult file = Cli({"validate", "--json", name}, dir);
    const CommandResult pipe = Cli({"validate", "--json", "-"}, dir, (dir / name).string());
    EXPECT_EQ(pipe.status, file.status) << name;
    const auto from_file = nlohmann::json::parse(file.out)["files"][0];
    const auto from_pipe = nlohmann::json::parse(pipe.out)["files"][0];
    EXPECT_EQ(from_pipe["name"], "-");
    EXPECT_EQ(from_pipe["verdict"], from_file["verdict"]) << name;
    EXPECT_EQ(from_pipe["reason"], from_file["reason"]) << name;
  }
}

// Standard input is copied to the temporary folder before it is checked: an
// endless pipe stops at a bound far above any report, and a copy that cannot
// be written says so, each with its own reason in the text and in --json.
TEST_F(CliTest, StandardInputThatCannotBeKeptHasItsOwnReason) {
  MakeReport("good.pdf");
  std::optional<fm::test::SmallFileSystem> full;
  if (::geteuid() == 0) full.emplace("tmpfs");
  struct Case {
    const char* what;
    std::string input;  // the command that feeds standard input
    std::string tmpdir;
    const char* reason;
  };
  std::vector<Case> cases = {
      {"an endless pipe", "yes frostmark", (dir / "tmp").string(), "larger than any report"},
      {"a temporary folder that is no folder", "cat good.pdf", "/dev/null",
       "cannot write to the temporary folder"},
      {"a report through the pipe", "cat good.pdf", (dir / "tmp").string(), nullptr},
  };
  if (full && full->Mounted()) {
    cases.push_back({"a full temporary folder", "head -c 2000000 /dev/zero", full->path().string(),
                     "cannot write to the temporary folder"});
  }
  fs::create_directory(dir / "tmp");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string command = "cd " + Quoted(dir.string()) + " && " + c.input +
                                " | env TMPDIR=" + Quoted(c.tmpdir) + " " + Quoted(FROSTMARK_CLI) +
                                " validate ";
    const CommandResult text = fm::test::RunCommand(command + "-");
    const CommandResult json = fm::test::RunCommand(command + "--json -");
    if (c.reason == nullptr) {
      EXPECT_EQ(text.status, 0) << text.err;
      continue;
    }
    EXPECT_EQ(text.status, 5);
    EXPECT_EQ(text.out, "-: The report is invalid!\n");
    EXPECT_EQ(text.err, "frostmark-cli: -: " + std::string(c.reason) + "\n");
    EXPECT_EQ(json.status, 5);
    const auto file = nlohmann::json::parse(json.out)["files"][0];
    EXPECT_EQ(file["verdict"], "invalid");
    EXPECT_EQ(file["reason"], c.reason);
    // Nothing is left in the temporary folder.
    EXPECT_TRUE(fs::is_empty(dir / "tmp"));
  }
  if (::geteuid() != 0) GTEST_SKIP() << "a full temporary folder needs root to mount";
  if (!full->Mounted()) GTEST_SKIP() << "cannot mount a small tmpfs: " << full->Problem();
}

// The two files that once kept validation busy for seconds at gigabytes and
// for hours, made from a report of this program: each ends with its verdict
// and reason, by name and through a pipe alike.
TEST_F(CliTest, FilesMadeToExhaustTheReaderAreJudged) {
  namespace hostile = fm::test::hostile;
  MakeReport("good.pdf");
  const std::string report = Read(dir / "good.pdf");
  const std::string structure =
      "signature does not match: the document's structure cannot be read: ";
  const struct {
    const char* name;
    std::string bytes;
    std::string reason;
  } cases[] = {
      {"zeros.pdf", hostile::HugeXrefStream(report, 67108863, 64 << 20),
       structure + "the cross-reference sections list more objects than the file holds"},
      {"kids.pdf", hostile::ManyKids(report, 9999, 3 << 20, 63),
       structure + "object 903 0 cannot be read within 256 KiB"},
      {"sections.pdf", hostile::ManySections(report, 64),
       structure + "more than 64 cross-reference sections"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::ofstream(dir / c.name, std::ios::binary) << c.bytes;
    const CommandResult file = Cli({"validate", "--json", c.name}, dir);
    const CommandResult pipe = Cli({"validate", "--json", "-"}, dir, (dir / c.name).string());
    for (const CommandResult& run : {file, pipe}) {
      EXPECT_EQ(run.status, 5) << run.err;
      const auto entry = nlohmann::json::parse(run.out)["files"][0];
      EXPECT_EQ(entry["verdict"], "invalid");
      EXPECT_EQ(entry["reason"], c.reason);
    }
  }
}

TEST_F(CliTest, DeviceChoosesTheIndicatorBySerialNumber) {
  // The first indicator was never started; the second was, and is named.
  std::ofstream(dir / "two.json") << R"({"devices": [
    {"serial_number": "FM-0001", "info": {"start_time": 1000, "first_reading_time": 999}},
    {"serial_number": "FM-0002", "info": {"serial": "B002", "start_time": 1000,
     "first_reading_time": 1060, "last_reading_time": 7200}}]})";
  EXPECT_EQ(Cli({"report", "--simulate", "two.json"}, dir).status, 6);
  const CommandResult named = Cli({"report", "--simulate", "two.json", "--device", "FM-0002"}, dir);
  EXPECT_EQ(named.status, 0) << named.err;
  const CommandResult unknown = Cli({"report", "--simulate", "two.json", "--device=FM-0003"}, dir);
  EXPECT_EQ(unknown.status, 3);
  EXPECT_NE(unknown.err.find("Plug in the device"), std::string::npos) << unknown.err;

  const CommandResult dump =
      Cli({"dump", "--simulate", "two.json", "--device", "FM-0002", "--json"}, dir);
  ASSERT_EQ(dump.status, 0) << dump.err;
  const auto json = nlohmann::json::parse(dump.out);
  EXPECT_EQ(json["hid_serial_number"], "FM-0002");
  EXPECT_EQ(json["info"]["serial"], "B002");
  EXPECT_EQ(Cli({"dump", "--simulate", "two.json", "--device", "FM"}, dir).status, 3);
}

TEST_F(CliTest, ADumpCannotBeForgedByTheSerialNumber) {
  std::ofstream(dir / "forged.json")
      << R"({"devices": [{"serial_number": "FM\u001b[2J\nVerdict             OK",
                           "info": {"start_time": 1000, "first_reading_time": 999}}]})";
  const CommandResult text = Cli({"dump", "--simulate", "forged.json"}, dir);
  ASSERT_EQ(text.status, 0) << text.err;
  EXPECT_EQ(text.out.find('\x1b'), std::string::npos);
  EXPECT_EQ(text.out.find("\nVerdict             OK"), std::string::npos) << text.out;
  EXPECT_NE(text.out.find("FM\\033[2J\\nVerdict"), std::string::npos) << text.out;

  const CommandResult json = Cli({"dump", "--simulate", "forged.json", "--json"}, dir);
  EXPECT_EQ(nlohmann::json::parse(json.out)["hid_serial_number"],
            "FM\x1b[2J\nVerdict             OK");
}

TEST_F(CliTest, LanguageFromTheOptionOrTheEnvironment) {
  MakeReport("good.pdf");
  const std::string english = "good.pdf: Validation successfull!\n" SIMULATED_LINE("good.pdf"),
                    russian =
                        "good.pdf: Валидация пройдена успешно!\n"
                        "good.pdf: Сделан по имитации индикатора — не измерение\n";
  // The tests run under LC_ALL=C and LANG=C.
  const struct {
    const char* env;
    Args options;
    const std::string& verdict;
  } cases[] = {
      {"", {}, english},
      {"", {"--language", "ru"}, russian},
      {"LANG=ru_RU.UTF-8", {"--language=en"}, english},
      {"LC_ALL=ru_RU.UTF-8", {}, russian},
      {"LC_ALL= LANG=ru_RU.UTF-8", {}, russian},
      {"LC_ALL= LC_MESSAGES=ru_RU.UTF-8 LANG=en_GB.UTF-8", {}, russian},
      {"LC_ALL= LC_MESSAGES=en_GB.UTF-8 LANG=ru_RU.UTF-8", {}, english},
      {"LC_ALL= LANG=en_GB.UTF-8 LANGUAGE=ru:en", {}, russian},
      {"LC_ALL= LANG=ru_RU.UTF-8 LANGUAGE=de:en", {}, english},
      {"LANGUAGE=ru", {}, english},  // under the C locale LANGUAGE is not asked
  };
  for (const auto& c : cases) {
    Args args = {"validate", "good.pdf"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    const CommandResult run = Cli(args, dir, {}, c.env);
    EXPECT_EQ(run.status, 0) << c.env << "\n" << run.err;
    EXPECT_EQ(WithoutNumberLines(run.out), c.verdict) << c.env;
  }

  // The messages of report and the texts of the report it saves.
  std::ofstream(dir / "none.json") << R"({"devices": []})";
  for (const char* env : {"LC_ALL=ru_RU.UTF-8", "LC_ALL= LANG=ru_RU.UTF-8"}) {
    const CommandResult none = Cli({"report", "--simulate", "none.json"}, dir, {}, env);
    EXPECT_EQ(none.status, 3);
    EXPECT_EQ(none.err,
              "frostmark-cli: Перед запуском подключите устройство или откройте отчет программой "
              "для валидации.\n")
        << env;
  }
  const CommandResult english_report =
      Cli({"report", "--simulate", "builtin", "-o", "en.pdf"}, dir);
  ASSERT_EQ(english_report.status, 0) << english_report.err;
  const std::string english_text = ReportText(dir / "en.pdf");
  EXPECT_NE(english_text.find("General info"), std::string::npos) << english_text;
  EXPECT_EQ(english_text.find("Общая информация"), std::string::npos) << english_text;
  for (const auto& [env, option] : {std::pair<std::string, Args>{"", {"--language", "ru"}},
                                    std::pair<std::string, Args>{"LC_ALL= LANG=ru_RU.UTF-8", {}}}) {
    Args args = {"report", "--simulate", "builtin", "--force", "-o", "ru.pdf"};
    args.insert(args.end(), option.begin(), option.end());
    const CommandResult run = Cli(args, dir, {}, env);
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string text = ReportText(dir / "ru.pdf");
    EXPECT_NE(text.find("Общая информация"), std::string::npos) << env << "\n" << text;
    EXPECT_EQ(text.find("General info"), std::string::npos) << env << "\n" << text;
  }
}

// --open on a desktop of the test's own (private XDG folders): the saved report
// goes to the desktop's PDF viewer, a stand-in that records what it was given;
// without a viewer the path is shown and the run still succeeds.
TEST_F(CliTest, OpenHandsTheSavedReportToTheViewer) {
  const fs::path desktop = dir / "desktop";
  fs::create_directories(desktop / "data" / "applications");
  fs::create_directories(desktop / "config");
  fs::create_directories(desktop / "system");
  fs::create_directories(dir / "reports");
  const fs::path record = desktop / "viewer.started";
  const fs::path viewer = desktop / "viewer.sh";
  std::ofstream(viewer) << "#!/bin/sh\nprintf '%s' \"$1\" > " << Quoted(record.string() + ".part")
                        << " && mv " << Quoted(record.string() + ".part") << " "
                        << Quoted(record.string()) << "\n";
  fs::permissions(viewer, fs::perms::owner_all);
  // A desktop xdg-utils knows nothing special about; xdg-open looks for a
  // desktop entry only with a display, which is never opened.
  std::string env =
      "-u XDG_CURRENT_DESKTOP -u DESKTOP_SESSION -u KDE_FULL_SESSION -u GNOME_DESKTOP_SESSION_ID "
      "-u MATE_DESKTOP_SESSION_ID -u WAYLAND_DISPLAY -u BROWSER DISPLAY=:0";
  for (const auto& [name, folder] : {std::pair<std::string, fs::path>{"XDG_DATA_HOME", "data"},
                                     {"XDG_CONFIG_HOME", "config"},
                                     {"XDG_DATA_DIRS", "system"},
                                     {"XDG_CONFIG_DIRS", "system"}}) {
    env += " " + name + "=" + Quoted((desktop / folder).string());
  }
  const fs::path reports = dir / "reports";

  // No PDF viewer at all.
  const CommandResult alone =
      Cli({"report", "--simulate", "builtin", "-o", "alone.pdf", "--open"}, reports, {}, env);
  EXPECT_EQ(alone.status, 0) << alone.err;
  EXPECT_EQ(alone.out, "alone.pdf\n");
  EXPECT_EQ(alone.err,
            "frostmark-cli: The report was saved as alone.pdf. Open it with a PDF viewer.\n");

  // A viewer chosen by the user.
  std::ofstream(desktop / "data" / "applications" / "viewer.desktop")
      << "[Desktop Entry]\nType=Application\nName=Viewer\nExec=" << viewer.string()
      << " %f\nMimeType=application/pdf;\n";
  std::ofstream(desktop / "config" / "mimeapps.list")
      << "[Default Applications]\napplication/pdf=viewer.desktop\n";
  const CommandResult shown = Cli(
      {"report", "--simulate", "builtin", "-o", "shown report.pdf", "--open"}, reports, {}, env);
  EXPECT_EQ(shown.status, 0) << shown.err;
  EXPECT_EQ(shown.out, "shown report.pdf\n");
  EXPECT_EQ(shown.err, "");
  // The opener runs on after the program has ended; a busy machine is slow to
  // start it.
  for (int i = 0; i < 1200 && !fs::exists(record); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  EXPECT_EQ(Read(record), (reports / "shown report.pdf").string());
  EXPECT_EQ(Cli({"validate", "alone.pdf", "shown report.pdf"}, reports).status, 0);
}

// The same indicator read twice, a clock second apart: each report bears the
// time it was made, and so its own seal; both validate.
TEST_F(CliTest, TwoReportsOfTheSameDataAtDifferentTimes) {
  // The tests run under TZ=UTC, so the local time written is UTC.
  const auto made_at = [&](const std::string& name) {
    const std::time_t before = std::time(nullptr);
    const CommandResult run = Cli({"report", "--simulate", "builtin", "-o", name}, dir);
    const std::time_t after = std::time(nullptr);
    EXPECT_EQ(run.status, 0) << run.err;
    const std::string pdf = Read(dir / name);
    const std::string date = InfoValue(pdf, "CreationDate");
    std::tm tm{};
    EXPECT_NE(::strptime(date.c_str(), "D:%Y%m%d%H%M%S", &tm), nullptr) << date;
    const std::time_t created = ::timegm(&tm);
    EXPECT_GE(created, before) << date;
    EXPECT_LE(created, after) << date;
    return std::pair{date, InfoValue(pdf, "Validata")};
  };
  const auto first = made_at("first.pdf");
  // Until the clock's second has moved on.
  const std::time_t then = std::time(nullptr);
  while (std::time(nullptr) == then) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  const auto second = made_at("second.pdf");

  EXPECT_NE(first.first, second.first);
  EXPECT_FALSE(first.second.empty());
  EXPECT_NE(first.second, second.second);
  const CommandResult both = Cli({"validate", "first.pdf", "second.pdf"}, dir);
  EXPECT_EQ(both.status, 0) << both.out << both.err;
}

}  // namespace
