// The report job end to end without a display: what the page shows, the
// verdicts, the document information, the seal, and how saving ends.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "PdfTestSupport.h"
#include "check/ReportInfo.h"
#include "model/Defaults.h"
#include "pdf/Units.h"
#include "report/ComposeReport.h"
#include "report/Encoding.h"
#include "seal/Validate.h"
#include "support/ReportFixture.h"

namespace fm {
namespace {

namespace fs = std::filesystem;

class ComposeReportTest : public ::testing::Test, protected test::ReportFixture {
 protected:
  ComposeReportTest() {
    std::memcpy(info.serial, "AB1C", 4);
    info.run_number = 7;
    info.hardware_version = 5;
    info.start_time = 1790000000;
    info.first_reading_time = 1790000000;  // 2026-09-21 14:13:20 UTC
    info.last_reading_time = 1790000000 + 30 * 86400;
    locale.now = 1797000000;  // 2026-12-11 14:40:00 UTC
  }

  std::unique_ptr<TpdfReport> Build() { return BuildReport(info, config, counters, environment); }

  // Every text the page shows, in drawing order, as Windows-1251 bytes.
  std::vector<std::string> ShownTexts(TpdfReport& report) {
    std::vector<std::string> shown;
    for (const auto& op : test::PageOps(report.doc)) {
      // Lines use Tj; the table's text boxes set theirs with the ' operator.
      if ((op.name == "Tj" || op.name == "'") && !op.args.empty()) {
        shown.push_back(test::Unescape(op.args[0]));
      }
    }
    return shown;
  }

  // Whether the page fills anything in this colour.
  static bool FillsWith(TpdfReport& report, double r, double g, double b) {
    for (const auto& op : test::OpsNamed(test::PageOps(report.doc), "rg")) {
      if (std::abs(op.Num(0) - r) < 1e-3 && std::abs(op.Num(1) - g) < 1e-3 &&
          std::abs(op.Num(2) - b) < 1e-3) {
        return true;
      }
    }
    return false;
  }

  static bool Shows(const std::vector<std::string>& shown, const std::string& text) {
    return std::find(shown.begin(), shown.end(), text) != shown.end();
  }

  device_info_t info{};
  device_config_t config = default_config();
  device_counters_t counters{};
  ReportEnvironment environment = Environment();
  test::ScratchDir scratch;
};

TEST_F(ComposeReportTest, ZoneRowsOfTheDefaultConfigurationCharacterForCharacter) {
  auto report = Build();
  const auto shown = ShownTexts(*report);
  const char* rows[][5] = {
      {"1", "above +45.0 degC", "Cumulative", "1.00 hrs.", "OK"},
      {"2", "above +30.0 degC", "Cumulative", "10.00 hrs.", "OK"},
      {"3", "above +20.0 degC", "Cumulative", "20.00 hrs.", "OK"},
      {"4", "above  +8.0 degC", "Cumulative", "48.00 hrs.", "OK"},
      {"*5", " +2.0 to +8.0 degC", "\x97", "\x97", "NORMAL ZONE"},
      {"6", "below  +2.0 degC", "Resettable", "Unlimited", "OK"},
      {"7", "below  -0.5 degC", "Resettable", "1.00 hrs.", "OK"},
      {"8", "below -20.0 degC", "Resettable", "0.00 hrs.", "OK"},
  };
  // The body cells follow the headings in row order.
  auto at = std::find(shown.begin(), shown.end(), "Allowed time");
  ASSERT_NE(at, shown.end());
  for (const auto& row : rows) {
    for (const char* cell : row) {
      ASSERT_NE(++at, shown.end());
      EXPECT_EQ(*at, cell);
    }
  }
  EXPECT_TRUE(Shows(shown, "OK"));
  EXPECT_FALSE(Shows(shown, "VIOLATION"));
  EXPECT_FALSE(Shows(shown, "Violation fixed: "));
  EXPECT_TRUE(FillsWith(*report, 0.749, 1, 0.749));  // light green badge
}

TEST_F(ComposeReportTest, AZoneInViolationTurnsTheIndicatorToViolation) {
  config.zones[3].allowed_time = 60;  // cumulative
  counters.zones[3].total_minutes = 90;
  info.violation_time = 1790000000 + 86400;
  auto report = Build();
  EXPECT_EQ(info.state, kStateViolation);
  const auto shown = ShownTexts(*report);
  EXPECT_TRUE(Shows(shown, "1.50 hrs."));
  EXPECT_TRUE(Shows(shown, "VIOLATION"));
  EXPECT_TRUE(Shows(shown, "Violation fixed: "));
  EXPECT_TRUE(Shows(shown, "22.09.2026 14:13"));
  EXPECT_TRUE(FillsWith(*report, 1, 0.749, 0.749));  // light red badge
}

TEST_F(ComposeReportTest, AnIndicatorAlreadyInViolationStaysSoWithEveryZoneInOrder) {
  info.state = kStateViolation;
  const auto shown = ShownTexts(*Build());
  EXPECT_TRUE(Shows(shown, "VIOLATION"));
  EXPECT_TRUE(Shows(shown, "Violation fixed: "));
  EXPECT_EQ(std::count(shown.begin(), shown.end(), "OK"), 7);  // every zone row
}

TEST_F(ComposeReportTest, IdentityAndCommaLocale) {
  locale.separator = ",";
  info.run_number = 123;
  const auto shown = ShownTexts(*Build());
  for (const char* text : {"Hardware: ", "05", "Serial: ", "ab1c", "Report No: ", "ab1c-123",
                           "Indicator: ", "20,00 hrs.", " +2,0 to +8,0 degC", "720,0 hrs.",
                           "Not set", "1 min.", "GMT"}) {
    EXPECT_TRUE(Shows(shown, text)) << text;
  }
  EXPECT_EQ(save_dialog.FileName, "ab1c-123");
}

TEST_F(ComposeReportTest, SavedReportValidatesWithItsDocumentInformation) {
  const std::string path =
      (fs::path(scratch.Write("old.pdf", {})).parent_path() / "chosen.pdf").string();
  user.save_answers = {path};
  const SaveOutcome outcome = ComposeReport(info, config, counters, environment);
  ASSERT_EQ(outcome.status, SaveOutcome::Status::kSaved);
  EXPECT_EQ(outcome.path, path);
  EXPECT_EQ(user.proposed_names, std::vector<std::string>{"ab1c-07"});
  EXPECT_EQ(user.opened, std::vector<std::string>{path});
  EXPECT_TRUE(user.messages.empty());
  EXPECT_TRUE(ValidateReportFile(path));

  test::ExpectSoundWithFacesEmbedded(path);
  const std::string pdfinfo = test::RunCommand("pdfinfo '" + path + "'").out;
  EXPECT_NE(pdfinfo.find("Title:           ab1c-07"), std::string::npos) << pdfinfo;
  EXPECT_NE(pdfinfo.find("Producer:        Frostmark-MU v.1.0.129"), std::string::npos);
  EXPECT_NE(pdfinfo.find("CreationDate:    Fri Dec 11 14:40:00 2026 UTC"), std::string::npos);
  EXPECT_NE(pdfinfo.find("Pages:           1"), std::string::npos);

  std::ifstream in(path, std::ios::binary);
  std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), {});
  const std::string text(bytes.begin(), bytes.end());
  EXPECT_EQ(text.find("/Keywords"), std::string::npos);
  EXPECT_NE(text.find("/Validata ("), std::string::npos);
  bytes[bytes.size() / 2] ^= 0x01;
  EXPECT_FALSE(ValidateReportBytes(bytes.data(), bytes.size()));
}

TEST_F(ComposeReportTest, WithoutAViewerTheSavedPathIsShown) {
  const std::string path =
      (fs::path(scratch.Write("old.pdf", {})).parent_path() / "chosen.pdf").string();
  user.save_answers = {path};
  user.viewer_available = false;
  const SaveOutcome outcome = ComposeReport(info, config, counters, environment);
  EXPECT_EQ(outcome.status, SaveOutcome::Status::kSaved);
  EXPECT_EQ(user.messages, std::vector<std::string>{"The report was saved as " + path +
                                                    ". Open it with a PDF viewer."});
}

TEST_F(ComposeReportTest, CancelWritesNothing) {
  const SaveOutcome outcome =
      ComposeReport(info, config, counters, environment);  // no answer: cancel
  EXPECT_EQ(outcome.status, SaveOutcome::Status::kCancelled);
  EXPECT_TRUE(user.messages.empty());
  EXPECT_TRUE(user.opened.empty());
}

TEST_F(ComposeReportTest, AFailedWriteSaysWhyKeepsNothingAndAsksAgain) {
  const fs::path dir = fs::path(scratch.Write("old.pdf", {'o', 'l', 'd'})).parent_path();
  fs::create_directory(dir / "taken.pdf");
  user.save_answers = {(dir / "taken.pdf").string(), (dir / "old.pdf").string()};
  const SaveOutcome outcome = ComposeReport(info, config, counters, environment);
  ASSERT_EQ(user.messages.size(), 1u);
  EXPECT_EQ(user.messages[0], "The report could not be saved to " + (dir / "taken.pdf").string() +
                                  ": Is a directory");
  // The second name was taken: the same report, saved whole.
  EXPECT_EQ(outcome.status, SaveOutcome::Status::kSaved);
  EXPECT_TRUE(ValidateReportFile((dir / "old.pdf").string()));
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"old.pdf", "taken.pdf"}));
}

TEST_F(ComposeReportTest, UnsafeSerialGivesASafeFileNameButKeepsItsTitle) {
  std::memcpy(info.serial, "../X", 4);
  auto report = Build();
  EXPECT_EQ(save_dialog.FileName, "___x-07");
  const std::string path = scratch.Write("r.pdf", SerializeSealed(std::move(report)));
  const std::string pdfinfo = test::RunCommand("pdfinfo '" + path + "'").out;
  EXPECT_NE(pdfinfo.find("Title:           ../x-07"), std::string::npos) << pdfinfo;
}

// The page rendered in grey at 36 dpi: width, height and one byte per pixel.
struct GreyPage {
  int width = 0, height = 0;
  std::string pixels;
};
GreyPage RenderGrey(const std::string& pdf) {
  const std::string pgm = test::RunCommand("pdftoppm -gray -r 36 -singlefile '" + pdf + "'").out;
  GreyPage page;
  std::istringstream in(pgm);
  std::string magic;
  int maximum = 0;
  in >> magic >> page.width >> page.height >> maximum;
  in.get();
  page.pixels.assign(std::istreambuf_iterator<char>(in), {});
  return page;
}

// A simulated indicator's report says so on the page, over the text and the
// zone table's fill, in its Subject and in its own entry of the document
// information, under the seal; a real indicator's report does not.
TEST_F(ComposeReportTest, ASimulatedIndicatorsReportSaysSo) {
  std::vector<GreyPage> rendered;
  for (const bool simulated : {false, true}) {
    SCOPED_TRACE(simulated ? "simulated" : "real");
    environment.simulated = simulated;
    auto report = Build();
    const std::vector<std::string> shown = ShownTexts(*report);
    const std::vector<unsigned char> bytes = SerializeSealed(std::move(report));
    EXPECT_TRUE(ValidateReportBytes(bytes.data(), bytes.size()));
    const std::string path = scratch.Write(simulated ? "sim.pdf" : "real.pdf", bytes);
    const std::string pdfinfo = test::RunCommand("pdfinfo '" + path + "'").out;
    EXPECT_EQ(pdfinfo.find("Subject:         Simulated indicator - not a measurement") !=
                  std::string::npos,
              simulated)
        << pdfinfo;
    const std::string mark = ToCp1251("SIMULATED INDICATOR — NOT A MEASUREMENT");
    EXPECT_EQ(Shows(shown, mark), simulated);
    if (simulated) {
      EXPECT_EQ(shown.back(), mark) << "drawn last, over the rest";
    }
    EXPECT_EQ(
        ParseReportInfo({reinterpret_cast<const char*>(bytes.data()), bytes.size()}).simulated,
        simulated);
    // Every other text is still there to read.
    const std::string text = test::RunCommand("pdftotext '" + path + "' -").out;
    EXPECT_NE(text.find("Measurement settings"), std::string::npos);
    rendered.push_back(RenderGrey(path));
  }
  // Where the line crosses the zone table (its right part, from 40 mm down),
  // the table's white fill no longer hides it: pixels white on the real
  // report are grey on the simulated one.
  const GreyPage& real = rendered[0];
  const GreyPage& sim = rendered[1];
  ASSERT_GT(real.width, 0);
  ASSERT_EQ(real.pixels.size(), std::size_t(real.width) * real.height);
  ASSERT_EQ(sim.pixels.size(), real.pixels.size());
  int greyed = 0;
  for (int y = real.height * 48 / 297; y < real.height * 70 / 297; ++y) {
    for (int x = real.width * 6 / 10; x < real.width * 95 / 100; ++x) {
      const std::size_t at = std::size_t(y) * real.width + x;
      if (static_cast<unsigned char>(real.pixels[at]) == 255 &&
          static_cast<unsigned char>(sim.pixels[at]) < 245)
        ++greyed;
    }
  }
  EXPECT_GT(greyed, 20);
}

// The serial ends at a zero byte: the Title (a C string) and the proposed file
// name agree. A byte Windows-1251 leaves undefined reaches the Title unchanged,
// not as '?'.
TEST_F(ComposeReportTest, SerialBytesReachTitleAndFileNameAlike) {
  const struct {
    const char serial[4];
    const char* title;
    const char* file_name;
  } cases[] = {
      {{'A', 'B', '\0', 'C'}, "ab-07", "ab-07"},
      {{'A', '\x98', 'C', 'D'}, "a\\230cd-07", "a_cd-07"},  // the PDF writes 0x98 as \230
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    std::memcpy(info.serial, c.serial, 4);
    auto report = Build();
    EXPECT_EQ(save_dialog.FileName, c.file_name);
    const std::vector<unsigned char> bytes = SerializeSealed(std::move(report));
    const std::string text(bytes.begin(), bytes.end());
    EXPECT_NE(text.find("/Title (" + std::string(c.title) + ")"), std::string::npos);
  }
}

TEST_F(ComposeReportTest, PageLayout) {
  const std::string path = scratch.Write("layout.pdf", SerializeSealed(Build()));
  const auto boxes = test::WordBoxes(path);
  constexpr double k = MmToPt(1);
  // A label's box ends before its trailing blank, a few tenths of a millimetre
  // short of where the text ends.
  auto ends_at = [&](const char* word, double mm) {
    const double end = test::FindWord(boxes, word).x_max;
    return end <= mm * k + 0.5 && end > mm * k - 4;
  };
  EXPECT_NEAR(test::FindWord(boxes, "Glacierwind").x_min, 35 * k, 0.5);   // contacts at W/6
  EXPECT_TRUE(ends_at("Hardware:", 175));                                 // identity at 5W/6
  EXPECT_TRUE(ends_at("zone:", 52.5));                                    // general info at W/4
  EXPECT_TRUE(ends_at("Rate:", 157.5));                                   // settings at 3W/4
  EXPECT_NEAR(test::FindWord(boxes, "Measurement").x_min, 115 * k, 0.5);  // second caption
  // Contacts stand 4 mm apart down to 30 mm, level with the indicator line;
  // the captions 10 mm below the table, whose ten rows are 15 pt each.
  EXPECT_NEAR(test::FindWord(boxes, "www.example.com").y_max,
              test::FindWord(boxes, "Indicator:").y_max, 0.5);
  const double table_bottom = 40 * k + 10 * 15;
  const test::WordBox general = test::FindWord(boxes, "General");
  EXPECT_GT(general.y_max, table_bottom + 8 * k);
  EXPECT_LT(general.y_max, table_bottom + 11 * k);
}

}  // namespace
}  // namespace fm
