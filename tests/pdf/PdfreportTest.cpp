// The report document (faces, document information, saving) and the millimetre
// drawing primitives, checked on what reached the saved page.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

#include "PdfTestSupport.h"
#include "pdf/Pdfreport.h"
#include "pdf/Units.h"

namespace fm {
namespace {

using test::FindWord;
using test::OpsNamed;
using test::PdfOp;

// Draws on a page through the report's primitives, saves the document, and checks the operators
// and word boxes read back from it. Positions go in as millimetres from the top left and are
// expected as points from the bottom, so most checks compare with the page height less the
// converted y. Operators are often picked by index, so the first Tf, written by NewReportWithPage,
// has to be counted in. The document information, the embedded faces and the behaviour after an
// error are checked on the saved bytes.
constexpr double kPtPerMm = MmToPt(1);
constexpr double kTolerance = 0.01;  // points, about what the content stream keeps

// The regular face with its hhea descender set to -512 of 2048 units, which
// libharu reports as a descent of -250.
std::vector<unsigned char> RegularFaceWithDescent250() {
  auto face = test::EmbeddedFace("REGULAR_FONT");
  // Font files store numbers with the high byte first. at() throws when an offset leads outside
  // the file, so a damaged face stops the test instead of being patched at random.
  auto be16 = [&](std::size_t at) { return unsigned(face.at(at)) << 8 | face.at(at + 1); };
  auto be32 = [&](std::size_t at) { return be16(at) << 16 | be16(at + 2); };
  // The table count is at byte 4 and the directory starts at byte 12, 16 bytes an entry: tag,
  // checksum, table offset at +8, length. The descender is the 16-bit number 6 bytes into hhea.
  for (std::size_t i = 0; i < be16(4); ++i) {
    const std::size_t entry = 12 + 16 * i;
    if (std::string(face.begin() + long(entry), face.begin() + long(entry) + 4) == "hhea") {
      const std::size_t hhea = be32(entry + 8);
      face.at(hhea + 6) = 0xFE;  // -512
      face.at(hhea + 7) = 0x00;
    }
  }
  return face;
}

// Gives each test its own report with one page. The helpers go through the report member when
// called, so a test that puts a new report there reads the new page. Ops and Words save the
// document anew on each call and show just what was drawn up to then.
class PdfreportTest : public ::testing::Test {
 protected:
  HPDF_Page Page() const { return report->pages.back(); }
  double Height() const { return HPDF_Page_GetHeight(Page()); }
  HPDF_Font Face(const char* name) const { return HPDF_GetFont(report->doc, name, "CP1251"); }
  std::vector<PdfOp> Ops() const { return test::PageOps(report->doc); }
  std::vector<test::WordBox> Words() const {
    return test::WordBoxes(scratch.Write("page.pdf", SaveToMemory(report->doc)));
  }

  std::unique_ptr<TpdfReport> report = test::NewReportWithPage();
  test::ScratchDir scratch;
};

// Holds TZ at a zone for the test's duration.
class ScopedTimeZone {
 public:
  explicit ScopedTimeZone(const char* zone) {
    // The text is copied before setenv, which may invalidate the pointer from getenv. An empty
    // optional stands for a variable that was not set, so that the destructor removes it instead
    // of setting it to an empty text.
    if (const char* old = std::getenv("TZ")) old_ = old;
    setenv("TZ", zone, 1);
    tzset();
  }
  ~ScopedTimeZone() {
    if (old_)
      setenv("TZ", old_->c_str(), 1);
    else
      unsetenv("TZ");
    // The C library keeps the zone it last read; without tzset the local time functions could stay
    // on the test's zone.
    tzset();
  }

 private:
  std::optional<std::string> old_;
};

TEST(Pdfreport, DocumentInfoTakesItsTextsFromTheBackAndDatesInUtc) {
  // 2024-03-01 23:30:00 UTC, already March 2 in the zone the program runs in.
  const ScopedTimeZone tokyo("JST-9");
  const std::time_t now = 1709335800;
  struct Case {
    std::vector<std::string> info;
    std::vector<std::string> present;
    std::vector<std::string> absent;
  };
  // The last text becomes the title, the one before it the producer and the one before that the
  // keywords. Of four texts the first is dropped; with fewer than three, the fields left over are
  // absent or, for the producer, keep libharu's own text.
  const Case cases[] = {
      {{"0123456789ABCDEF", "Frostmark-MU v.1.0.129", "ab1c-07"},
       {"/Keywords (0123456789ABCDEF)", "/Producer (Frostmark-MU v.1.0.129)", "/Title (ab1c-07)"},
       {}},
      {{"T"}, {"/Title (T)", "/Producer (Haru"}, {"/Keywords"}},
      {{}, {"/Producer (Haru"}, {"/Title", "/Keywords"}},
      {{"dropped", "K", "P", "T"}, {"/Keywords (K)", "/Producer (P)", "/Title (T)"}, {"dropped"}},
  };
  for (const Case& c : cases) {
    auto doc = test::NewReportWithPage();
    SetDocumentInfo(doc.get(), c.info, now);
    const auto bytes = SaveToMemory(doc->doc);
    // The seal looks for the placeholder ahead of the first zero byte.
    std::string head(bytes.begin(), bytes.end());
    // With no zero byte find returns npos, and min then keeps the full length.
    head.resize(std::min(head.find('\0'), head.size()));
    SCOPED_TRACE(head.substr(0, 400));
    EXPECT_NE(head.find("/CreationDate (D:20240301233000)"), std::string::npos);
    for (const std::string& text : c.present) EXPECT_NE(head.find(text), std::string::npos) << text;
    for (const std::string& text : c.absent) EXPECT_EQ(head.find(text), std::string::npos) << text;
  }
}

TEST(Pdfreport, SavedDocumentEmbedsTheThreeFacesAndIsSound) {
  std::unique_ptr<TpdfReport> report;
  {
    // The faces' bytes are gone before the document is drawn and saved.
    auto regular = test::EmbeddedFace("REGULAR_FONT");
    auto bold = test::EmbeddedFace("BOLD_FONT");
    auto italic = test::EmbeddedFace("ITALIC_FONT");
    report =
        std::make_unique<TpdfReport>(regular.data(), unsigned(regular.size()), bold.data(),
                                     unsigned(bold.size()), italic.data(), unsigned(italic.size()));
  }
  report->pages.push_back(HPDF_AddPage(report->doc));
  const std::pair<const char*, const char*> faces[] = {{report->regular_font, "Upright"},
                                                       {report->bold_font, "Heavy"},
                                                       {report->italic_font, "Slanted"}};
  float y = 20;
  for (const auto& [face, word] : faces) {
    HPDF_Page_SetFontAndSize(report->pages.back(), HPDF_GetFont(report->doc, face, "CP1251"), 10);
    // y grows before each use, so the words stand at 30, 40 and 50 mm and pdftotext reports them
    // apart.
    report->PutText(20, y += 10, word, TextAlign::kLeft, false);
  }
  const auto bytes = SaveToMemory(report->doc);
  ASSERT_FALSE(bytes.empty());
  // Page content is compressed: none of its text is in the file as written.
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()).find("(Upright) Tj"), std::string::npos);

  const test::ScratchDir scratch;
  const std::string path = scratch.Write("faces.pdf", bytes);
  test::ExpectSoundWithFacesEmbedded(path);
  const auto words = test::WordBoxes(path);
  // Called for its check alone: FindWord records a failure when the word is missing.
  for (const auto& [face, word] : faces) FindWord(words, word);
}

TEST(Pdfreport, ADocumentWithARaisedErrorSavesToNothing) {
  auto report = test::NewReportWithPage();
  // Saving once beforehand shows that the document was in order, so the empty buffer below is down
  // to the unknown face.
  EXPECT_FALSE(SaveToMemory(report->doc).empty());
  HPDF_GetFont(report->doc, "NoSuchFace", "CP1251");
  // libharu refuses to write such a document; an empty buffer says so.
  EXPECT_TRUE(SaveToMemory(report->doc).empty());
}

// With no page, pages.back() would be undefined, so each of these calls has to return before it
// reaches for the page. A raised error would make the saved buffer empty, so the last check also
// shows that none of them left one.
TEST(Pdfreport, PrimitivesBeforeThePageDrawNothing) {
  auto report = test::NewReport();
  report->DrawLine(1, 2, 3, 4, 1);
  report->PutText(10, 10, "x", TextAlign::kRight, true);
  report->PutLines(10, 10, {"a", "b"}, TextAlign::kLeft, 0);
  report->PutLabelValues(10, 10, {"h", "a", "b"}, nullptr, 10, 0);
  report->PutBadge(10, 10, "x", 0, 1);
  DrawDashedRule(report.get(), 10, 10);
  DrawSectionCaptions(report.get(), 10, 10, {"a"});
  DrawLogo(report.get(), 10, 10, 20);
  SetLeadingFromFontBox(report.get());
  EXPECT_FALSE(SaveToMemory(report->doc).empty());
}

TEST_F(PdfreportTest, PutTextPlacesTheStartTheMiddleOrTheEndOfTheTextAtX) {
  const struct {
    TextAlign align;
    const char* word;
  } cases[] = {{TextAlign::kLeft, "Start"},
               {TextAlign::kCenter, "Middle"},
               {TextAlign::kRight, "End"},
               {static_cast<TextAlign>(7), "Other"}};
  float y = 40;
  for (const auto& c : cases) report->PutText(50, y += 10, c.word, c.align, false);

  const double x = 50 * kPtPerMm;
  const auto words = Words();
  EXPECT_NEAR(FindWord(words, "Start").x_min, x, kTolerance);
  const auto middle = FindWord(words, "Middle");
  EXPECT_NEAR((middle.x_min + middle.x_max) / 2, x, kTolerance);
  EXPECT_NEAR(FindWord(words, "End").x_max, x, kTolerance);
  EXPECT_NEAR(FindWord(words, "Other").x_min, x, kTolerance);

  // Every text has its own BT block, which resets the text position, so the operands of Td are
  // page coordinates and not steps from the text before.
  const auto moves = OpsNamed(Ops(), "Td");
  ASSERT_EQ(moves.size(), 4u);
  for (std::size_t i = 0; i < moves.size(); ++i) {
    // The rows start at 50 mm because y is raised from 40 before the first call.
    EXPECT_NEAR(moves[i].Num(1), Height() - (50 + 10 * double(i)) * kPtPerMm, kTolerance) << i;
  }
}

// The thickness is descent * size / 3000, here 250 * 12 / 3000 = 1 pt, and the line runs the same
// distance below the baseline. The altered face makes both come out as round numbers.
TEST(Pdfreport, UnderlineOfA12PointFaceWithDescent250IsOnePointThickUnderTheText) {
  auto report = test::NewReportWithPage(RegularFaceWithDescent250());
  HPDF_Page page = report->pages.back();
  HPDF_Font face = HPDF_GetFont(report->doc, report->regular_font, "CP1251");
  ASSERT_EQ(HPDF_Font_GetDescent(face), -250);
  HPDF_Page_SetFontAndSize(page, face, 12);
  report->PutText(30, 60, "Underlined", TextAlign::kCenter, true);

  auto ops = test::PageOps(report->doc);
  // One Tf comes from NewReportWithPage at 10 pt, the other from the call above at 12 pt. With
  // both gone, index 1 is Td, 5 to 8 are J, w, m and l.
  ops.erase(ops.begin(), ops.begin() + 2);  // the two font selections
  std::vector<std::string> names;
  for (const PdfOp& op : ops) names.push_back(op.name);
  // The line starts after ET, because paths may not be drawn inside a text block, and q and Q keep
  // its cap and width from what is drawn next.
  const std::vector<std::string> expected = {"BT", "Td", "Tj", "ET", "q", "J",
                                             "w",  "m",  "l",  "S",  "Q"};
  ASSERT_EQ(names, expected);
  const double baseline = ops[1].Num(1);
  EXPECT_EQ(ops[5].Num(0), 1);            // round caps
  EXPECT_NEAR(ops[6].Num(0), 1.0, 1e-4);  // 1 pt thick
  EXPECT_NEAR(ops[7].Num(1), baseline - 1.0, kTolerance);
  EXPECT_NEAR(ops[8].Num(1), baseline - 1.0, kTolerance);

  const test::ScratchDir scratch;
  const auto word =
      FindWord(test::WordBoxes(scratch.Write("u.pdf", SaveToMemory(report->doc))), "Underlined");
  // The word box comes from pdftotext, so the ends of the line are held against a second reading
  // of the text's width. Centred text needs this, since its start depends on that width.
  EXPECT_NEAR(ops[7].Num(0), word.x_min, kTolerance);
  EXPECT_NEAR(ops[8].Num(0), word.x_max, kTolerance);
}

TEST_F(PdfreportTest, PutLinesStepsByTheHeightShareOrTheLeading) {
  const struct {
    float height;
    float leading_pt;
    // Height 0 means the page's leading: 11.3386 pt is 4 mm. Otherwise the height is shared among
    // the lines, 15 mm over three giving 5 mm, and the leading of 20 pt is ignored.
    double step_mm;
  } cases[] = {{0, 11.3386f, 4.0}, {15, 20, 5.0}};
  for (const auto& c : cases) {
    // A fresh page for each case keeps the Td operators of the case before out of the count.
    report = test::NewReportWithPage();
    HPDF_Page_SetTextLeading(Page(), c.leading_pt);
    report->PutLines(35, 14, {"one", "two", "three"}, TextAlign::kLeft, c.height);
    const auto moves = OpsNamed(Ops(), "Td");
    ASSERT_EQ(moves.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
      EXPECT_NEAR(moves[i].Num(0), 35 * kPtPerMm, kTolerance);
      EXPECT_NEAR(moves[i].Num(1), Height() - (14 + c.step_mm * double(i)) * kPtPerMm, kTolerance)
          << "height " << c.height << " line " << i;
    }
  }
}

TEST_F(PdfreportTest, PutLabelValuesWithAHeadingStepsBySpacingOverRows) {
  // The gap between label and value is part of the value here.
  report->PutLabelValues(100, 50, {"Heading", "First:", " one", "Second:", " two"},
                         Face(report->bold_font), 14, 20);

  const auto words = Words();
  const double x = 100 * kPtPerMm;
  const auto heading = FindWord(words, "Heading");
  EXPECT_NEAR((heading.x_min + heading.x_max) / 2, x, kTolerance);
  // Labels end at x and values start there, so the two meet at x whatever their widths.
  EXPECT_NEAR(FindWord(words, "First:").x_max, x, kTolerance);
  EXPECT_NEAR(FindWord(words, "Second:").x_max, x, kTolerance);

  const auto ops = Ops();
  const auto moves = OpsNamed(ops, "Td");
  ASSERT_EQ(moves.size(), 5u);
  EXPECT_NEAR(moves[2].Num(0), x, kTolerance);  // the values start at x
  EXPECT_NEAR(moves[4].Num(0), x, kTolerance);
  // The heading takes a row of its own, so 20 mm is shared by three rows, about 6.67 mm each. A
  // label and its value share a row, hence the repeated entries below.
  const double step = 20.0 / 3 * kPtPerMm;
  const double rows[] = {0, step, step, 2 * step, 2 * step};
  for (std::size_t i = 0; i < 5; ++i) {
    EXPECT_NEAR(moves[i].Num(1), Height() - 50 * kPtPerMm - rows[i], kTolerance) << i;
  }
  // The heading in the given face and size, the labels in that face at the
  // size in force, the values in the face in force.
  const auto fonts = OpsNamed(ops, "Tf");
  // One selection is the page's own, one the heading's and two the labels'; none is written for a
  // value.
  ASSERT_EQ(fonts.size(), 4u);
  const std::string regular = fonts[0].args[0];
  EXPECT_NE(fonts[1].args[0], regular);
  EXPECT_EQ(fonts[1].Num(1), 14);
  EXPECT_EQ(fonts[2].args, (std::vector<std::string>{fonts[1].args[0], "10"}));
  EXPECT_EQ(fonts[3].args, fonts[2].args);
}

TEST_F(PdfreportTest, PutLabelValuesWithoutAHeadingStepsByTheLeading) {
  HPDF_Page_SetTextLeading(Page(), 11.3386f);
  // Four texts make two pairs and no heading, and height 0 falls back to the leading set above.
  report->PutLabelValues(100, 50, {"First:", "one", "Second:", "two"}, Face(report->bold_font), 14,
                         0);
  const auto moves = OpsNamed(Ops(), "Td");
  ASSERT_EQ(moves.size(), 4u);
  EXPECT_NEAR(moves[0].Num(1), moves[1].Num(1), kTolerance);
  EXPECT_NEAR(moves[0].Num(1) - moves[2].Num(1), 11.3386, kTolerance);
  EXPECT_NEAR(moves[2].Num(1), moves[3].Num(1), kTolerance);
}

TEST_F(PdfreportTest, PutBadgeFillsItsKindsColourAroundTheText) {
  // The expected fill ends with its operator, as a colour is written with three operands and rg
  // but a grey with one and g. 0.74902 is 191 / 255.
  const struct {
    int kind;
    std::vector<std::string> box_fill;
    std::string text_grey;
  } cases[] = {{0, {"0.74902", "1", "0.74902", "rg"}, "0"},
               {1, {"1", "0.74902", "0.74902", "rg"}, "0"},
               {2, {"1", "g"}, "0"},
               {3, {"0.74902", "g"}, "0"},
               {4, {"0", "g"}, "1"}};
  for (const auto& c : cases) {
    report = test::NewReportWithPage();
    report->PutBadge(175, 30, "VIOLATION", c.kind, 1.5f);
    const auto ops = Ops();
    std::vector<std::string> names;
    for (const PdfOp& op : ops) names.push_back(op.name);
    // The fill operator is the one that varies by kind; the fixed order is what lets the checks
    // below use index 2 for the fill, 3 for the frame width, 4 for the box and 6 for the grey of
    // the text.
    const std::vector<std::string> expected = {
        "Tf", "q", c.box_fill.back(), "w", "re", "B", "g", "BT", "Td", "Tj", "ET", "Q"};
    ASSERT_EQ(names, expected) << "kind " << c.kind;
    std::vector<std::string> fill = ops[2].args;
    fill.push_back(ops[2].name);
    EXPECT_EQ(fill, c.box_fill) << "kind " << c.kind;
    EXPECT_EQ(ops[6].args.at(0), c.text_grey) << "kind " << c.kind;
  }

  // The box reaches the pad beyond the text and above its cap height; its frame
  // is as thick as the underline of the face in force (10 pt, descent -211).
  const auto ops = Ops();
  const auto word = FindWord(Words(), "VIOLATION");
  const double pad = 1.5 * kPtPerMm;
  const double baseline = Height() - 30 * kPtPerMm;
  // libharu gives the cap height in thousandths of the font size, so it is scaled by 10 / 1000 for
  // points.
  const double cap = HPDF_Font_GetCapHeight(Face(report->regular_font)) * 10 / 1000.0;
  EXPECT_NEAR(ops[3].Num(0), 10 * 211 / 3000.0, 1e-4);
  EXPECT_NEAR(ops[4].Num(0), word.x_min - pad, kTolerance);
  EXPECT_NEAR(ops[4].Num(2), word.x_max - word.x_min + 2 * pad, kTolerance);
  // The operands of re are x, lower edge, width and height. The box starts one pad, 1.5 mm or
  // about 4.25 pt, below the baseline, and its top is the sum of operands 1 and 3.
  EXPECT_NEAR(ops[4].Num(1), baseline - pad, kTolerance);
  EXPECT_NEAR(ops[4].Num(1) + ops[4].Num(3), baseline + cap + pad, kTolerance);
}

TEST_F(PdfreportTest, PutBadgeOfAnUnknownKindDrawsNothing) {
  // Comparing the whole stream also catches a stray font selection or a q and Q pair with nothing
  // between them.
  const std::string before = test::PageContent(report->doc);
  report->PutBadge(175, 30, "VIOLATION", 9, 1.5f);
  report->PutBadge(175, 30, "VIOLATION", -1, 1.5f);
  EXPECT_EQ(test::PageContent(report->doc), before);
}

TEST_F(PdfreportTest, DashedRuleSpansTheMeasuredPageBetweenTheMargins) {
  DrawDashedRule(report.get(), 10, 35);
  const auto ops = Ops();
  std::vector<std::string> names;
  for (const PdfOp& op : ops) names.push_back(op.name);
  ASSERT_EQ(names, (std::vector<std::string>{"Tf", "q", "d", "J", "G", "w", "m", "l", "S", "Q"}));
  // ParseContent keeps an array as one operand exactly as written, so the blank before the bracket
  // belongs to the text. The second operand is the phase, the distance into the pattern at which
  // the line starts.
  EXPECT_EQ(ops[2].args, (std::vector<std::string>{"[3 7 ]", "2"}));
  EXPECT_EQ(ops[3].Num(0), 1);
  EXPECT_NEAR(ops[4].Num(0), 127 / 255.0, 1e-5);
  EXPECT_EQ(ops[5].Num(0), 1);
  const double y = Height() - 35 * kPtPerMm;
  EXPECT_NEAR(ops[6].Num(0), 10 * kPtPerMm, kTolerance);
  EXPECT_NEAR(ops[6].Num(1), y, kTolerance);
  // The margin of 10 mm is taken off on the right as well, from the width the page itself reports.
  EXPECT_NEAR(ops[7].Num(0), HPDF_Page_GetWidth(Page()) - 10 * kPtPerMm, kTolerance);
  EXPECT_NEAR(ops[7].Num(1), y, kTolerance);
}

TEST_F(PdfreportTest, SectionCaptionsStandOverRulesInEqualSlots) {
  const double u = 10 * 211 / 3000.0;  // underline of the regular face at 10 pt
  DrawSectionCaptions(report.get(), 10, 100, {"General", "Settings"});
  const auto ops = Ops();
  // Two captions share the page width, so each slot is half of it, and every rule keeps 10 mm from
  // both ends of its slot. Between the two rules this leaves 20 mm.
  const double slot = HPDF_Page_GetWidth(Page()) / 2;
  const double inset = 10 * kPtPerMm;
  const auto starts = OpsNamed(ops, "m");
  const auto ends = OpsNamed(ops, "l");
  ASSERT_EQ(starts.size(), 2u);
  ASSERT_EQ(ends.size(), 2u);
  for (std::size_t i = 0; i < 2; ++i) {
    EXPECT_NEAR(starts[i].Num(0), double(i) * slot + inset, kTolerance) << i;
    EXPECT_NEAR(ends[i].Num(0), double(i + 1) * slot - inset, kTolerance) << i;
    EXPECT_NEAR(starts[i].Num(1), Height() - 100 * kPtPerMm, kTolerance) << i;
  }
  for (const PdfOp& width : OpsNamed(ops, "w")) EXPECT_NEAR(width.Num(0), u, 1e-4);
  // The caption's baseline stands u millimetres over its rule.
  for (const PdfOp& move : OpsNamed(ops, "Td")) {
    EXPECT_NEAR(move.Num(1), Height() - (100 - u) * kPtPerMm, kTolerance);
  }
  const auto fonts = OpsNamed(ops, "Tf");
  // One Tf is the page's own, so the captions share a single selection at 12 pt.
  ASSERT_EQ(fonts.size(), 2u);
  EXPECT_EQ(fonts[1].Num(1), 12);
  // Everything after the first Tf lies between q and Q, so the 12 pt face and the line width do
  // not outlast the call.
  EXPECT_EQ(ops[1].name, "q");
  EXPECT_EQ(ops.back().name, "Q");
}

TEST_F(PdfreportTest, LogoFillsItsSquareFromTheTopLeftCorner) {
  // Two rows of two pixels, three bytes each: 12 bytes, matching the 2 by 2 size and 8 bits per
  // colour passed below.
  const unsigned char pixels[2 * 2 * 3] = {255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255};
  report->logo = HPDF_LoadRawImageFromMem(report->doc, pixels, 2, 2, HPDF_CS_DEVICE_RGB, 8);
  DrawLogo(report.get(), 10, 10, 20);
  const auto placements = OpsNamed(Ops(), "cm");
  ASSERT_EQ(placements.size(), 1u);
  const PdfOp& cm = placements[0];
  EXPECT_NEAR(cm.Num(0), 20 * kPtPerMm, kTolerance);
  EXPECT_NEAR(cm.Num(3), 20 * kPtPerMm, kTolerance);
  EXPECT_NEAR(cm.Num(4), 10 * kPtPerMm, kTolerance);
  // Operands 4 and 5 of cm place the lower left corner of the image. Its top is at 10 mm and it is
  // 20 mm high, so the corner lies 30 mm below the page's top.
  EXPECT_NEAR(cm.Num(5), Height() - 30 * kPtPerMm, kTolerance);
}

TEST_F(PdfreportTest, LeadingFromTheFontBoxIsTheBoxHeightAtTheCurrentSize) {
  SetLeadingFromFontBox(report.get());
  const HPDF_Box box = HPDF_Font_GetBBox(Face(report->regular_font));
  // The box is in thousandths of the size and its bottom is negative, so the height is about 979 +
  // 303 = 1282 and the leading at 10 pt about 12.82 pt.
  EXPECT_NEAR(HPDF_Page_GetTextLeading(Page()), (box.top - box.bottom) * 10 / 1000, 1e-4);
  EXPECT_NEAR(box.top - box.bottom, 979 + 303, 1);
}

}  // namespace
}  // namespace fm
