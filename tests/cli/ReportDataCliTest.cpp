// The data a report carries, as the people who receive reports meet it: the
// real frostmark-cli writes it, poppler's and qpdf's tools list and extract
// it, and validation gives it back only for a report that is still valid.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "support/RunCommand.h"
#include "support/ScratchDir.h"

namespace {

namespace fs = std::filesystem;
using Args = std::vector<std::string>;
using fm::test::CommandResult;
using fm::test::Quoted;
using nlohmann::ordered_json;

CommandResult Cli(const Args& args, const fs::path& dir) {
  std::string command = "cd " + Quoted(dir.string()) + " && " + Quoted(FROSTMARK_CLI);
  for (const auto& arg : args) command += " " + Quoted(arg);
  return fm::test::RunCommand(command);
}

CommandResult In(const fs::path& dir, const std::string& command) {
  return fm::test::RunCommand("cd " + Quoted(dir.string()) + " && " + command);
}

std::string Read(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

void Write(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// A scenario with a zone in violation and the indicator's own violation mark,
// beside the built-in one whose zones are in order.
const char* const kViolated = R"({"devices": [{"serial_number": "FM-D9F0",
  "info": {"serial": "D9F0", "run_number": 7, "hardware_version": 3,
           "start_time": 1791186120, "first_reading_time": 1791186180,
           "last_reading_time": 1791195180, "state": 3, "violation_time": 1791190000},
  "config": {"zone_count": 12, "last_lower_zone": 7, "start_delay": 15,
             "zones": [{"limit": -640}, {}, {}, {}, {}, {}, {}, {"limit": 3200}]},
  "counters": [{"total_minutes": 90, "longest_minutes": 30, "excursions": 1}]}]})";

class ReportDataCliTest : public ::testing::Test {
 protected:
  void SetUp() override { Write(dir / "violated.json", kViolated); }

  // A report of scenario in language saved as name.
  void MakeReport(const std::string& scenario, const std::string& language,
                  const std::string& name) {
    const CommandResult run =
        Cli({"report", "--simulate", scenario, "--language", language, "-o", name}, dir);
    ASSERT_EQ(run.status, 0) << run.err;
  }
  // dump --json of scenario, with what the report adds.
  ordered_json Expected(const std::string& scenario, const std::string& number,
                        const std::string& language) {
    const CommandResult dump = Cli({"dump", "--simulate", scenario, "--json"}, dir);
    EXPECT_EQ(dump.status, 0) << dump.err;
    ordered_json record = ordered_json::parse(dump.out);
    record["report_number"] = number;
    record["file_name_stem"] = number;  // the numbers here are file names as they are
    record["language"] = language;
    record["simulated"] = true;
    return record;
  }

  const fm::test::ScratchDir scratch;
  const fs::path& dir = scratch.path();
};

// The file is listed by both tools and extracted by both as the bytes of dump
// --json with the report's fields added, indented as dump indents; the seal
// still holds over it.
TEST_F(ReportDataCliTest, EveryReportCarriesDumpsRecordAsAnEmbeddedFile) {
  const struct {
    const char* scenario;
    const char* language;
    const char* number;
  } cases[] = {
      {"builtin", "en", "b4e1-14"},
      {"builtin", "ru", "b4e1-14"},
      {FROSTMARK_TEST_DATA "/sim/hex_blocks.json", "en", "c7d2-03"},
      {"violated.json", "ru", "d9f0-07"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.scenario) + " " + c.language);
    fs::remove(dir / "r.pdf");
    MakeReport(c.scenario, c.language, "r.pdf");
    EXPECT_EQ(Cli({"validate", "r.pdf"}, dir).status, 0);
    const std::string file = std::string(c.number) + ".json";

    const CommandResult list = In(dir, "pdfdetach -list r.pdf");
    ASSERT_EQ(list.status, 0) << list.err;
    EXPECT_EQ(list.out, "1 embedded files\n1: " + file + "\n");
    ASSERT_EQ(In(dir, "pdfdetach -save 1 -o poppler.json r.pdf").status, 0);

    const CommandResult qpdf = In(dir, "qpdf --list-attachments --verbose r.pdf");
    ASSERT_EQ(qpdf.status, 0) << qpdf.err;
    EXPECT_NE(qpdf.out.find("FrostmarkReportData -> "), std::string::npos) << qpdf.out;
    EXPECT_NE(qpdf.out.find("preferred name: " + file), std::string::npos) << qpdf.out;
    EXPECT_NE(qpdf.out.find("mime type: application/json"), std::string::npos) << qpdf.out;
    const CommandResult shown = In(dir, "qpdf --show-attachment=FrostmarkReportData r.pdf");
    ASSERT_EQ(shown.status, 0) << shown.err;

    const std::string expected = Expected(c.scenario, c.number, c.language).dump(2) + "\n";
    EXPECT_EQ(Read(dir / "poppler.json"), expected);
    EXPECT_EQ(shown.out, expected);
  }
}

// The data is written before the seal: one changed byte of its compressed
// stream, and the report is no longer valid.
TEST_F(ReportDataCliTest, AChangedByteOfTheDataBreaksTheSeal) {
  MakeReport("builtin", "en", "r.pdf");
  std::string bytes = Read(dir / "r.pdf");
  const std::size_t object = bytes.find("/Type /EmbeddedFile");
  ASSERT_NE(object, std::string::npos);
  const std::size_t data = bytes.find("stream\n", object) + 7;
  bytes[data + 20] ^= 0x01;
  Write(dir / "changed.pdf", bytes);
  const CommandResult run = Cli({"validate", "changed.pdf"}, dir);
  EXPECT_EQ(run.status, 5);
  EXPECT_EQ(run.err, "frostmark-cli: changed.pdf: seal does not match\n");
}

// A report as an earlier version wrote it: the catalog lists no data file
// (its entries blanked, every offset kept), sealed again as that version
// sealed it.
std::string WithoutDataFile(const fs::path& report, const fs::path& scratch) {
  std::string bytes = Read(report);
  for (const char* entry : {"/Names ", "/AF "}) {
    const std::size_t at = bytes.find(entry);
    const std::size_t end = bytes.find('\n', at);
    bytes.replace(at, end - at, std::string(end - at, ' '));
  }
  const fs::path old = scratch / "old.pdf";
  Write(old, bytes);
  EXPECT_EQ(fm::test::RunCommand(FROSTMARK_RESEAL " " + Quoted(old.string())).status, 0);
  return old.filename().string();
}

// validate --json gives a valid report's data as the tools extract it; null
// for a file that is not valid, and for a valid report without data.
TEST_F(ReportDataCliTest, ValidateGivesTheDataOfAValidReportOnly) {
  MakeReport("builtin", "en", "good.pdf");
  ASSERT_EQ(In(dir, "pdfdetach -save 1 -o data.json good.pdf").status, 0);
  std::string tampered = Read(dir / "good.pdf");
  tampered[tampered.find("stream\n", tampered.find("/Type /EmbeddedFile")) + 30] ^= 0x01;
  Write(dir / "tampered.pdf", tampered);
  const std::string old = WithoutDataFile(dir / "good.pdf", dir);
  ASSERT_EQ(In(dir, "pdfdetach -list " + old).out, "0 embedded files\n");

  const CommandResult run = Cli({"validate", "--json", "good.pdf", "tampered.pdf", old}, dir);
  // Standard input: the same report read through a pipe.
  const CommandResult piped = In(dir, Quoted(FROSTMARK_CLI) + " validate --json - < good.pdf");
  const auto files = ordered_json::parse(run.out)["files"];
  ASSERT_EQ(files.size(), 3u) << run.out;
  const ordered_json data = ordered_json::parse(Read(dir / "data.json"));
  EXPECT_EQ(files[0]["report"], data);
  EXPECT_EQ(files[0]["report"]["info"]["serial"], "B4E1");
  EXPECT_EQ(files[1]["verdict"], "invalid");
  EXPECT_TRUE(files[1]["report"].is_null());
  EXPECT_EQ(files[2]["verdict"], "valid");
  EXPECT_TRUE(files[2]["report"].is_null());
  EXPECT_EQ(ordered_json::parse(piped.out)["files"][0]["report"], data);
}

}  // namespace
