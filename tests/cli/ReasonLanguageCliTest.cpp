// Why a report is invalid, in the chosen language through the real
// frostmark-cli: a signature the document no longer matches, a structure that
// cannot be followed and a signer not trusted, worded in Russian on the lines
// for people, while --json's reasons keep their English words.
#include <gtest/gtest.h>

#include <ctime>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <string>

#include "signature/SignReport.h"
#include "support/HostileReports.h"
#include "support/RunCommand.h"
#include "support/ScratchDir.h"
#include "support/signing/SignTestSupport.h"

namespace {

using fm::test::CommandResult;
using fm::test::Quoted;
using fm::test::RunCommand;

class ReasonLanguageCliTest : public ::testing::Test {
 protected:
  CommandResult Cli(const std::string& args) {
    return RunCommand("cd " + Quoted(scratch.path().string()) + " && XDG_DATA_HOME=" +
                      Quoted((scratch / "data").string()) + " '" FROSTMARK_CLI "' " + args);
  }
  void SetUp() override {
    ASSERT_EQ(Cli("report --simulate builtin --no-sign -o plain.pdf").status, 0);
    std::ifstream in(scratch / "plain.pdf", std::ios::binary);
    const std::vector<unsigned char> sealed{std::istreambuf_iterator<char>(in), {}};
    const auto signed_now =
        fm::SignSealedReport(sealed, fm::test::TestSigner(), std::time(nullptr));
    scratch.Write("broken.pdf", fm::test::ForgeAndReseal(signed_now));
    scratch.Write("structure.pdf", fm::test::Bytes(fm::test::hostile::ManySections(
                                       fm::test::Text(signed_now), 200)));
    // Signed a week from now: its time is the signer's word against the clock.
    scratch.Write("future.pdf", fm::SignSealedReport(sealed, fm::test::TestSigner(),
                                                     std::time(nullptr) + 7 * 86400));
  }
  fm::test::ScratchDir scratch;
};

TEST_F(ReasonLanguageCliTest, ReasonsAreInTheChosenLanguageAndJsonKeepsItsWords) {
  const struct {
    const char* file;
    const char* require;  // validate's options besides the language
    std::string russian_err;
    std::string russian_out;
    std::string english_err;
    const char* json_reason;
  } kCases[] = {
      {"broken.pdf", "",
       "broken.pdf: подпись не соответствует файлу: документ изменён после подписания\n",
       "broken.pdf: Подпись НАРУШЕНА: документ изменён после подписания\n",
       "broken.pdf: signature does not match: the document was changed after it was signed\n",
       "signature does not match: the document was changed after it was signed"},
      {"structure.pdf", "",
       "structure.pdf: подпись не соответствует файлу: структуру документа не удаётся прочитать: "
       "больше 64 разделов перекрёстных ссылок\n",
       "structure.pdf: Подпись НАРУШЕНА: структуру документа не удаётся прочитать: больше 64 "
       "разделов перекрёстных ссылок\n",
       "structure.pdf: signature does not match: the document's structure cannot be read: more "
       "than 64 cross-reference sections\n",
       "signature does not match: the document's structure cannot be read: more than 64 "
       "cross-reference sections"},
      {"future.pdf", "--require-signature ",
       "future.pdf: подписавшему нет доверия: время подписания в будущем\n",
       "future.pdf: Подпись НЕ доверенная: время подписания в будущем\n",
       "future.pdf: signer not trusted: the signing time is in the future\n",
       "signer not trusted: the signing time is in the future"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.file);
    const std::string args = std::string("validate ") + c.require;
    const CommandResult russian = Cli(args + "--language ru " + c.file);
    EXPECT_EQ(russian.status, 5);
    EXPECT_NE(russian.err.find(c.russian_err), std::string::npos) << russian.err;
    EXPECT_NE(russian.out.find(c.russian_out), std::string::npos) << russian.out;
    const CommandResult english = Cli(args + "--language en " + c.file);
    EXPECT_NE(english.err.find(c.english_err), std::string::npos) << english.err;
    // --json is for programs: the same English words in either language.
    for (const char* language : {"en", "ru"}) {
      const auto json =
          nlohmann::json::parse(Cli(args + "--json --language " + language + " " + c.file).out);
      EXPECT_EQ(json["files"][0]["reason"], c.json_reason) << language;
    }
  }
}

}  // namespace
