// The report in each language of the text table: the Russian texts read back
// from the saved page character for character, and in either language every
// text keeps to its place: no two overlap, none runs out of its table cell or
// past the margins, and the verdict's badge covers nothing but its own text.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <sstream>

#include "PdfTestSupport.h"
#include "app/Texts.h"
#include "model/Defaults.h"
#include "pdf/Units.h"
#include "report/SaveReport.h"
#include "seal/Validate.h"
#include "support/ReportFixture.h"

namespace fm {
namespace {

constexpr double kPtPerMm = MmToPt(1);

// A rectangle on the page in points, y measured down from the top.
struct Box {
  double left, top, right, bottom;
};

bool Intersect(const Box& a, const Box& b, double tolerance) {
  return a.left < b.right - tolerance && b.left < a.right - tolerance &&
         a.top < b.bottom - tolerance && b.top < a.bottom - tolerance;
}

bool Inside(const Box& inner, const Box& outer, double tolerance) {
  return inner.left >= outer.left - tolerance && inner.right <= outer.right + tolerance &&
         inner.top >= outer.top - tolerance && inner.bottom <= outer.bottom + tolerance;
}

Box BoxOf(const test::WordBox& word) { return {word.x_min, word.y_min, word.x_max, word.y_max}; }

// The fields of each line of pdftotext's layout: texts parted by two blanks
// or more, so a cell's own single blanks stay inside its field.
std::vector<std::vector<std::string>> LayoutFields(const std::string& pdf_path) {
  std::istringstream text(test::RunCommand("pdftotext -layout '" + pdf_path + "' -").out);
  std::vector<std::vector<std::string>> lines;
  for (std::string line; std::getline(text, line);) {
    std::vector<std::string> fields;
    std::size_t at = line.find_first_not_of(' ');
    while (at != std::string::npos) {
      std::size_t end = line.find("  ", at);
      fields.push_back(line.substr(at, end == std::string::npos ? end : end - at));
      at = end == std::string::npos ? end : line.find_first_not_of(' ', end);
    }
    if (!fields.empty()) lines.push_back(fields);
  }
  return lines;
}

class ReportLanguageTest : public ::testing::TestWithParam<int>, protected test::ReportFixture {
 protected:
  ReportLanguageTest() {
    std::memcpy(info.serial, "AB1C", 4);
    info.run_number = 7;
    info.hardware_version = 5;
    info.first_reading_time = 1790000000;  // 2026-09-21 14:13:20 UTC
    info.last_reading_time = 1790000000 + 30 * 86400;
    info.violation_time = 1790000000 + 86400;
    // The highest zone (the first row) in violation: the longest badge and the
    // general information's violation line.
    counters.zones[6].total_minutes = 90;
    locale.separator = ",";
  }

  // The sealed report, saved; its path. ops: what its page draws.
  std::string Saved(int language) {
    texts.SetActiveLanguage(language);
    auto report = BuildReport(info, config, counters, Environment());
    ops = test::PageOps(report->doc);
    return scratch.Write("report.pdf", SerializeSealed(std::move(report)));
  }

  device_info_t info{};
  device_config_t config = default_config();
  device_counters_t counters{};
  test::ScratchDir scratch;
  std::vector<test::PdfOp> ops;
};

TEST_F(ReportLanguageTest, RussianTextsReadBackCharacterForCharacter) {
  const std::string path = Saved(kRussian);
  test::ExpectSoundWithFacesEmbedded(path);
  EXPECT_TRUE(ValidateReportFile(path));  // the seal does not depend on the language
  const auto lines = LayoutFields(path);
  auto has_line = [&](const std::vector<std::string>& fields) {
    return std::find(lines.begin(), lines.end(), fields) != lines.end();
  };
  auto shows = [&](const std::string& field) {
    for (const auto& line : lines) {
      if (std::find(line.begin(), line.end(), field) != line.end()) return true;
    }
    return false;
  };
  // A zone above the normal range (in violation), the normal zone and a zone below it.
  EXPECT_TRUE(has_line({"1", "выше +45,0 °C", "Кумулятивный", "1,00 час.", "1,50 час."}));
  EXPECT_TRUE(has_line({"*5", "от +2,0 до +8,0 °C", "—", "—", "НОРМАЛЬНАЯ ЗОНА"}));
  EXPECT_TRUE(has_line({"8", "ниже -20,0 °C", "Сбрасываемый", "0,00 час.", "НОРМА"}));
  EXPECT_TRUE(has_line({"№", "Конфигурация", "Состояние"}));
  EXPECT_TRUE(has_line({"Температура", "Тип счетчика", "Разрешенное время"}));
  EXPECT_TRUE(has_line({"Общая информация", "Настройки измерений"}));
  for (const char* field :
       {"ООО «Гласьервинд Инструментс»", "Аппаратное исполнение: 05", "Серийный номер: ab1c",
        "Номер отчета: ab1c-07", "Индикатор: НАРУШЕНИЕ", "Часовой пояс: GMT",
        "Начало записи: 21.09.2026 14:13", "Время нарушения: 22.09.2026 14:13",
        "Конец записи: 21.10.2026 14:13", "Длительность: 720,0 час.",
        "Задержка старта: Отсутствует", "Интервал измерений: 1 мин."}) {
    EXPECT_TRUE(shows(field)) << field;
  }
}

TEST_P(ReportLanguageTest, EveryTextKeepsToItsPlace) {
  const std::string path = Saved(GetParam());
  const auto words = test::WordBoxes(path);
  ASSERT_GT(words.size(), 50u);
  constexpr double kPageWidth = 595, kPageHeight = 841;  // libharu's A4
  constexpr double kMargin = 10 * kPtPerMm;
  constexpr double kTolerance = 0.3;  // pt

  // The badge is the one box both filled and framed (B); the table's cells are
  // framed only (S).
  std::vector<Box> badges, cells;
  for (std::size_t i = 0; i < ops.size(); ++i) {
    if (ops[i].name != "re") continue;
    const Box box{ops[i].Num(0), kPageHeight - ops[i].Num(1) - ops[i].Num(3),
                  ops[i].Num(0) + ops[i].Num(2), kPageHeight - ops[i].Num(1)};
    if (i + 1 < ops.size() && ops[i + 1].name == "B") badges.push_back(box);
    if (i + 1 < ops.size() && ops[i + 1].name == "S") cells.push_back(box);
  }
  ASSERT_EQ(badges.size(), 1u);
  ASSERT_GT(cells.size(), 40u);
  const Box& badge = badges[0];
  EXPECT_TRUE(Inside(badge, {kMargin, 0, kPageWidth - kMargin, kPageHeight}, kTolerance));

  const std::string verdict = texts.GetTextOrDefault("IDS_13");
  for (std::size_t i = 0; i < words.size(); ++i) {
    const test::WordBox& word = words[i];
    const Box box = BoxOf(word);
    EXPECT_TRUE(
        Inside(box, {kMargin, kMargin, kPageWidth - kMargin, kPageHeight - kMargin}, kTolerance))
        << word.word;
    for (std::size_t j = i + 1; j < words.size(); ++j) {
      EXPECT_FALSE(Intersect(box, BoxOf(words[j]), kTolerance))
          << word.word << " / " << words[j].word;
    }
    if (word.word == verdict) {
      EXPECT_TRUE(Inside(box, badge, kTolerance));
    } else {
      EXPECT_FALSE(Intersect(box, badge, kTolerance)) << word.word;
    }
    // A text in the table stays within its cell's frame.
    const double middle_x = (box.left + box.right) / 2, middle_y = (box.top + box.bottom) / 2;
    for (const Box& cell : cells) {
      if (middle_x > cell.left && middle_x < cell.right && middle_y > cell.top &&
          middle_y < cell.bottom) {
        EXPECT_TRUE(Inside(box, cell, kTolerance)) << word.word;
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(BothLanguages, ReportLanguageTest, ::testing::Values(kEnglish, kRussian),
                         [](const auto& param) {
                           return std::string(param.param == kRussian ? "Russian" : "English");
                         });

}  // namespace
}  // namespace fm
