// The data a report carries, as the people who receive reports meet it: the
// real frostmark-cli writes it, poppler's and qpdf's tools list and extract
// it, and validation gives it back only for a report that is still valid.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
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

// Eight zones, the most an indicator holds: the data stays a few kilobytes,
// and far fewer in the file, compressed.
TEST_F(ReportDataCliTest, TheDataOfEightZonesTakesUnderTwoKilobytesInTheFile) {
  MakeReport(FROSTMARK_TEST_DATA "/windows/eight_zones.json", "en", "r.pdf");
  const CommandResult list = In(dir, "qpdf --list-attachments r.pdf");
  const std::size_t arrow = list.out.find("-> ");
  ASSERT_NE(arrow, std::string::npos) << list.out;
  const std::string object = list.out.substr(arrow + 3, list.out.find(',', arrow) - arrow - 3);
  const std::string stored =
      In(dir, "qpdf --show-object=" + object + " --raw-stream-data r.pdf").out;
  const std::string data = In(dir, "qpdf --show-attachment=FrostmarkReportData r.pdf").out;
  EXPECT_EQ(ordered_json::parse(data)["zones"].size(), 8u);
  EXPECT_LT(data.size(), 8192u);
  EXPECT_LT(stored.size(), 2048u);
  EXPECT_LT(stored.size() * 3, data.size());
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

// RFC 4180 records: fields split at commas outside quotes, "" inside quotes
// one quote, each record ended by CRLF (a line end inside quotes is data).
std::vector<std::vector<std::string>> ParseCsv(const std::string& text) {
  std::vector<std::vector<std::string>> records;
  std::vector<std::string> record;
  std::string field;
  bool quoted = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (quoted) {
      if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') {
        field += '"';
        ++i;
      } else if (c == '"') {
        quoted = false;
      } else {
        field += c;
      }
    } else if (c == '"' && field.empty()) {
      quoted = true;
    } else if (c == ',') {
      record.push_back(std::move(field));
      field.clear();
    } else if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
      record.push_back(std::move(field));
      field.clear();
      records.push_back(std::move(record));
      record.clear();
      ++i;
    } else {
      EXPECT_NE(c, '\n') << "a bare line end outside quotes at " << i;
      EXPECT_NE(c, '"') << "a quote inside an unquoted field at " << i;
      field += c;
    }
  }
  EXPECT_TRUE(field.empty() && record.empty()) << "the last record has no CRLF";
  return records;
}

// The value of a record's JSON as the table writes it.
std::string AsCell(const ordered_json& value) {
  if (value.is_null()) return "";
  if (value.is_string()) return value.get<std::string>();
  return value.dump();
}

// The table for every kind of file, compared field by field with dump --json
// of the same scenarios: valid reports of each scenario, a changed one, one of
// an earlier version, names a spreadsheet or a CSV reader could misread, a
// file that is no report, one that is missing.
TEST_F(ReportDataCliTest, TheTableComparedFieldByFieldWithDump) {
  const std::string hex = FROSTMARK_TEST_DATA "/sim/hex_blocks.json";
  MakeReport("builtin", "en", "builtin.pdf");
  MakeReport("violated.json", "ru", "violated.pdf");
  MakeReport(hex, "en", "hex.pdf");
  const std::string odd = "a, \"b\"\nc.pdf";
  const std::string cyrillic = "Отчёт №1.pdf";
  const std::string formula = "=HYPERLINK(1).pdf";
  for (const std::string& copy : {odd, cyrillic, formula})
    fs::copy_file(dir / "violated.pdf", dir / copy);
  std::string tampered = Read(dir / "builtin.pdf");
  tampered[tampered.find("stream\n", tampered.find("/Type /EmbeddedFile")) + 30] ^= 0x01;
  Write(dir / "tampered.pdf", tampered);
  const std::string old = WithoutDataFile(dir / "hex.pdf", dir);
  Write(dir / "notes.txt", "not a report");

  const Args files = {"builtin.pdf", "violated.pdf", "hex.pdf", odd,         cyrillic,
                      formula,       "tampered.pdf", old,       "notes.txt", "missing.pdf"};
  Args args = {"validate", "--csv"};
  args.insert(args.end(), files.begin(), files.end());
  const CommandResult run = Cli(args, dir);
  EXPECT_EQ(run.status, 5);
  EXPECT_EQ(run.err,
            "frostmark-cli: tampered.pdf: seal does not match\n"
            "frostmark-cli: notes.txt: no seal\nfrostmark-cli: missing.pdf: not found\n");
  ASSERT_EQ(run.out.rfind("\xEF\xBB\xBF", 0), 0u) << "no byte order mark";
  const auto records = ParseCsv(run.out.substr(3));
  ASSERT_EQ(records.size(), files.size() + 1) << run.out;
  std::vector<std::string> header = {"name",
                                     "verdict",
                                     "reason",
                                     "signature",
                                     "signer",
                                     "timestamp",
                                     "simulated",
                                     "report_number",
                                     "indicator_serial",
                                     "run_number",
                                     "first_reading_utc",
                                     "last_reading_utc",
                                     "elapsed_hours",
                                     "indicator_verdict"};
  for (int z = 0; z < 8; ++z) {
    header.push_back("zone_" + std::to_string(z) + "_verdict");
    header.push_back("zone_" + std::to_string(z) + "_limit_celsius");
  }
  EXPECT_EQ(records[0], header);
  for (const auto& record : records) ASSERT_EQ(record.size(), header.size()) << record[0];
  const auto column = [&](const std::vector<std::string>& record, const std::string& name) {
    const auto at = std::find(header.begin(), header.end(), name) - header.begin();
    return record[static_cast<std::size_t>(at)];
  };

  // The valid reports: every field as dump --json has it.
  const struct {
    std::size_t row;
    std::string scenario;
    std::string name;  // as the table writes it
  } valid[] = {
      {1, "builtin", "builtin.pdf"},
      {2, "violated.json", "violated.pdf"},
      {3, hex, "hex.pdf"},
      {4, "violated.json", odd},
      {5, "violated.json", cyrillic},
      {6, "violated.json", "'" + formula},
  };
  for (const auto& v : valid) {
    const auto& record = records[v.row];
    SCOPED_TRACE(v.name);
    const ordered_json dump =
        ordered_json::parse(Cli({"dump", "--simulate", v.scenario, "--json"}, dir).out);
    EXPECT_EQ(column(record, "name"), v.name);
    EXPECT_EQ(column(record, "verdict"), "valid");
    EXPECT_EQ(column(record, "reason"), "");
    EXPECT_EQ(column(record, "signature"), "not signed");
    EXPECT_EQ(column(record, "signer"), "");
    EXPECT_EQ(column(record, "timestamp"), "");
    EXPECT_EQ(column(record, "simulated"), "true");
    const std::string serial = dump["info"]["serial"];
    const std::string run_number = ("0" + AsCell(dump["info"]["run_number"]));
    std::string number;
    for (const char c : serial) number += static_cast<char>(std::tolower(c));
    number += "-" + run_number.substr(run_number.size() - 2);
    EXPECT_EQ(column(record, "report_number"), number);
    EXPECT_EQ(column(record, "indicator_serial"), serial);
    EXPECT_EQ(column(record, "run_number"), AsCell(dump["info"]["run_number"]));
    EXPECT_EQ(column(record, "first_reading_utc"),
              AsCell(dump["info"]["first_reading_time"]["utc"]));
    EXPECT_EQ(column(record, "last_reading_utc"), AsCell(dump["info"]["last_reading_time"]["utc"]));
    EXPECT_EQ(std::stod(column(record, "elapsed_hours")), dump["info"]["elapsed_hours"]);
    EXPECT_EQ(column(record, "indicator_verdict"), AsCell(dump["verdict"]));
    for (int z = 0; z < 8; ++z) {
      const std::string prefix = "zone_" + std::to_string(z) + "_";
      const bool used = static_cast<std::size_t>(z) < dump["zones"].size();
      EXPECT_EQ(column(record, prefix + "verdict"),
                used ? AsCell(dump["zones"][z]["verdict"]) : "");
      EXPECT_EQ(column(record, prefix + "limit_celsius"),
                used ? AsCell(dump["zones"][z]["limit_celsius"]) : "");
    }
  }
  EXPECT_EQ(column(records[2], "indicator_verdict"), "VIOLATION");

  // The others: their verdict and reason, and nothing taken from inside.
  const struct {
    std::size_t row;
    const char* name;
    const char* verdict;
    const char* reason;
    const char* signature;
    const char* number;
  } others[] = {
      // A file without the seal of its bytes: its signatures are not looked at.
      {7, "tampered.pdf", "invalid", "seal does not match", "", ""},
      {8, "old.pdf", "valid", "", "not signed", "c7d2-03"},
      {9, "notes.txt", "invalid", "no seal", "", ""},
      {10, "missing.pdf", "invalid", "not found", "", ""},
  };
  for (const auto& o : others) {
    SCOPED_TRACE(o.name);
    const auto& record = records[o.row];
    EXPECT_EQ(record[0], o.name);
    EXPECT_EQ(record[1], o.verdict);
    EXPECT_EQ(record[2], o.reason);
    EXPECT_EQ(record[3], o.signature);
    EXPECT_EQ(column(record, "simulated"), std::string(o.verdict) == "valid" ? "true" : "");
    EXPECT_EQ(column(record, "report_number"), o.number);
    for (std::size_t i = 8; i < record.size(); ++i) EXPECT_EQ(record[i], "") << header[i];
  }
}

}  // namespace
