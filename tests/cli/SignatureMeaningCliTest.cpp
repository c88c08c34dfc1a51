// The meaning of the signature and the timestamp's line on the page, through
// the real frostmark-cli: the identity's meaning as typed on the page (as
// pdftotext reads it) and in /Reason, changed and forgotten with signing set,
// texts that cannot stand on the page refused; and a page that says
// "Timestamped by" only when the signature carries the token, the
// authority asked once.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "VirtualIndicator.h"
#include "platform/TextConversion.h"
#include "support/RunCommand.h"
#include "support/ScratchDir.h"
#include "support/TestTsa.h"

namespace {

namespace fs = std::filesystem;
using fm::test::CommandResult;
using fm::test::Quoted;
using fm::test::RunCommand;

class SignatureMeaningCliTest : public ::testing::Test {
 protected:
  // frostmark-cli in the scratch folder with its own data folder; before: shell
  // words ahead of the program (the environment, the virtual indicator).
  CommandResult Cli(const std::string& args, const std::string& before = "") {
    return RunCommand("cd " + Quoted(scratch.path().string()) +
                      " && XDG_DATA_HOME=" + Quoted((scratch / "data").string()) + " " + before +
                      "'" FROSTMARK_CLI "' " + args);
  }
  // A signed report from the virtual indicator (a simulated one's never is).
  CommandResult Report(const std::string& args) {
    return Cli("report " + args, fm::test::WithVirtualIndicator());
  }
  void SetUp() override {
    if (Cli("--version", fm::test::WithVirtualIndicator()).status == fm::test::kNoVirtualIndicator)
      GTEST_SKIP() << "signed reports need the virtual indicator (root, mount namespaces)";
  }
  std::string Text(const std::string& name) {
    return RunCommand("pdftotext " + Quoted((scratch / name).string()) + " -").out;
  }
  // The signature dictionary's /Reason, from its UTF-16BE hex as written.
  std::string Reason(const std::string& name) {
    std::ifstream in(scratch / name, std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), {}};
    const std::size_t at = bytes.find("/Reason <FEFF");
    if (at == std::string::npos) return "(none)";
    const std::size_t from = at + 13;
    const std::string hex = bytes.substr(from, bytes.find('>', from) - from);
    std::wstring wide;
    for (std::size_t i = 0; i + 4 <= hex.size(); i += 4)
      wide += static_cast<wchar_t>(std::stoul(hex.substr(i, 4), nullptr, 16));
    return fm::WideToUtf8(wide);
  }
  void ExpectValidAndWhole(const std::string& name) {
    EXPECT_EQ(Cli("validate " + name).status, 0);
    const std::string pdfsig = RunCommand("pdfsig " + Quoted((scratch / name).string())).out;
    EXPECT_NE(pdfsig.find("Signature is Valid"), std::string::npos) << pdfsig;
    EXPECT_NE(pdfsig.find("Total document signed"), std::string::npos) << pdfsig;
  }
  fm::test::ScratchDir scratch;
};

const char* const kCreate = "signing create --subject 'CN=Cold room 3,O=Example' --days 2 ";

TEST_F(SignatureMeaningCliTest, TheIdentitysMeaningIsOnThePageAndInTheReason) {
  ASSERT_EQ(Cli(std::string(kCreate) + "--meaning 'Одобрено к выпуску (QA)'").status, 0);
  EXPECT_NE(
      Cli("signing show").out.find("\nMeaning of the signature: \"Одобрено к выпуску (QA)\"\n"),
      std::string::npos);
  // As typed, whatever the report's language.
  for (const char* language : {"en", "ru"}) {
    SCOPED_TRACE(language);
    const std::string name = std::string("set-") + language + ".pdf";
    ASSERT_EQ(Report(std::string("--language ") + language + " -o " + name).status, 0);
    EXPECT_NE(Text(name).find(std::string(language) == "en"
                                  ? "Meaning of the signature: Одобрено к выпуску (QA)"
                                  : "Значение подписи: Одобрено к выпуску (QA)"),
              std::string::npos)
        << Text(name);
    EXPECT_EQ(Reason(name), "Одобрено к выпуску (QA)");
    ExpectValidAndWhole(name);
  }

  ASSERT_EQ(Cli("signing set --meaning 'Released by QA'").status, 0);
  ASSERT_EQ(Report("--language en -o changed.pdf").status, 0);
  EXPECT_NE(Text("changed.pdf").find("Meaning of the signature: Released by QA\n"),
            std::string::npos);
  EXPECT_EQ(Reason("changed.pdf"), "Released by QA");

  // Empty: the default again, in the report's language.
  ASSERT_EQ(Cli("signing set --meaning ''").status, 0);
  EXPECT_NE(Cli("signing show").out.find("Meaning of the signature: the default"),
            std::string::npos);
  EXPECT_FALSE(fs::exists(scratch / "data" / "frostmark" / "signing" / "meaning"));
  const struct {
    const char* language;
    const char* line;
    const char* reason;
  } kDefaults[] = {{"en", "Meaning of the signature: Issued by\n", "Issued by"},
                   {"ru", "Значение подписи: Выдан\n", "Выдан"}};
  for (const auto& d : kDefaults) {
    SCOPED_TRACE(d.language);
    const std::string name = std::string("default-") + d.language + ".pdf";
    ASSERT_EQ(Report(std::string("--language ") + d.language + " -o " + name).status, 0);
    EXPECT_NE(Text(name).find(d.line), std::string::npos) << Text(name);
    EXPECT_EQ(Reason(name), d.reason);
  }
}

// Refused at create and at set, in the language of the messages, before
// anything is stored; never shortened. A meaning stored otherwise (its file
// edited) signs no report.
TEST_F(SignatureMeaningCliTest, AMeaningThatCannotStandOnThePageIsRefused) {
  const std::string too_long =
      "Approved for release by the quality assurance department of the cold store";
  const struct {
    std::string meaning;
    const char* english;
    const char* russian;
  } kCases[] = {
      {"Approved \xE2\x9C\x93", "cannot be printed with the report's face", "нельзя напечатать"},
      {"\xE5\x90\x88\xE6\xA0\xBC", "outside Windows-1251", "вне Windows-1251"},
      {too_long, "does not fit on its line of the page", "не помещается в свою строку"},
      {"Approved\tby QA", "cannot hold control characters", "управляющие символы"},
      {"Approved\xC2\x85", "cannot hold control characters", "управляющие символы"},
      {"Approved \xFF", "cannot be printed", "нельзя напечатать"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.meaning);
    const CommandResult english =
        Cli(std::string(kCreate) + "--meaning " + Quoted(c.meaning), "LC_ALL=C.UTF-8 ");
    EXPECT_EQ(english.status, 64);
    EXPECT_NE(english.err.find(c.english), std::string::npos) << english.err;
    EXPECT_EQ(Cli("signing show").status, 64) << "no identity was made";
    const CommandResult russian =
        Cli(std::string(kCreate) + "--meaning " + Quoted(c.meaning), "LC_ALL=ru_RU.UTF-8 ");
    EXPECT_EQ(russian.status, 64);
    EXPECT_NE(russian.err.find(c.russian), std::string::npos) << russian.err;
  }

  // Import as create: refused before anything is stored, kept when it can stand.
  ASSERT_EQ(RunCommand("cd " + Quoted(scratch.path().string()) +
                       " && openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:P-256 -nodes "
                       "-keyout k.pem -out c.pem -subj '/CN=Cold room 3/O=Example' -days 2 "
                       "2>/dev/null && openssl pkcs12 -export -inkey k.pem -in c.pem -out id.p12 "
                       "-passout pass:secret && (umask 077 && echo secret > pass.txt)")
                .status,
            0);
  const std::string import = "signing import id.p12 --passphrase-file pass.txt --meaning ";
  const CommandResult refused_import = Cli(import + Quoted(too_long));
  EXPECT_EQ(refused_import.status, 64);
  EXPECT_NE(refused_import.err.find("does not fit"), std::string::npos) << refused_import.err;
  EXPECT_EQ(Cli("signing show").status, 64) << "no identity was imported";
  const CommandResult imported = Cli(import + "'Released by QA'");
  ASSERT_EQ(imported.status, 0) << imported.err;
  EXPECT_NE(imported.out.find("Meaning of the signature: \"Released by QA\"\n"), std::string::npos);

  for (const auto& c : kCases) {
    SCOPED_TRACE(c.meaning);
    EXPECT_EQ(Cli("signing set --meaning " + Quoted(c.meaning)).status, 64);
  }
  EXPECT_NE(Cli("signing show").out.find("Meaning of the signature: \"Released by QA\"\n"),
            std::string::npos);
  // The timestamp's line names the authority's host: one it cannot hold too.
  const std::string host = std::string(90, 'a') + ".example.com";
  const CommandResult long_host = Cli("signing set --timestamp-url http://user:pw@" + host + "/");
  EXPECT_EQ(long_host.status, 64);
  EXPECT_NE(long_host.err.find("host \"" + host + "\" does not fit on its line"), std::string::npos)
      << long_host.err;
  EXPECT_NE(Cli("signing show").out.find("Time-stamping authority: none"), std::string::npos);

  std::ofstream(scratch / "data" / "frostmark" / "signing" / "meaning") << too_long << "\n";
  const CommandResult refused = Report("--language en -o r.pdf");
  EXPECT_NE(refused.status, 0);
  EXPECT_NE(refused.err.find("does not fit on its line of the page"), std::string::npos)
      << refused.err;
  EXPECT_NE(refused.err.find("signing set --meaning"), std::string::npos) << refused.err;
  EXPECT_FALSE(fs::exists(scratch / "r.pdf"));
}

// The line is drawn before the token exists: a signature without one is made
// again without the line, the authority asked once.
TEST_F(SignatureMeaningCliTest, ThePageSaysTimestampedOnlyWithTheToken) {
  const fm::test::TestTsa tsa;
  ASSERT_EQ(Cli(std::string(kCreate) + "--timestamp-url " + Quoted(tsa.Url("/"))).status, 0);
  const struct {
    const char* language;
    const char* line;
  } kLines[] = {{"en", "Timestamped by 127.0.0.1\n"}, {"ru", "Метка времени от 127.0.0.1\n"}};
  for (const auto& l : kLines) {
    SCOPED_TRACE(l.language);
    const std::string name = std::string("stamped-") + l.language + ".pdf";
    const CommandResult made = Report(std::string("--language ") + l.language + " -o " + name);
    ASSERT_EQ(made.status, 0) << made.err;
    EXPECT_EQ(made.err, "");
    EXPECT_NE(Text(name).find(l.line), std::string::npos) << Text(name);
    ExpectValidAndWhole(name);
  }

  const struct {
    std::string url;
    std::string path;  // where the test's authority counts the requests; empty: nowhere
  } kSilent[] = {{tsa.Url("/status/503"), "/status/503"},
                 {tsa.Url("/garbage"), "/garbage"},
                 {fm::test::TestTsa::UnreachableUrl(), ""}};
  for (const auto& s : kSilent) {
    SCOPED_TRACE(s.url);
    ASSERT_EQ(Cli("signing set --timestamp-url " + Quoted(s.url)).status, 0);
    fs::remove(scratch / "r.pdf");
    const CommandResult made = Report("--language en -o r.pdf");
    ASSERT_EQ(made.status, 0) << made.err;
    EXPECT_NE(made.err.find("The report is signed without a timestamp"), std::string::npos)
        << made.err;
    const std::string text = Text("r.pdf");
    EXPECT_EQ(text.find("Timestamped"), std::string::npos) << text;
    EXPECT_NE(text.find("Meaning of the signature: Issued by\n"), std::string::npos) << text;
    ExpectValidAndWhole("r.pdf");
    if (!s.path.empty()) {
      EXPECT_EQ(tsa.RequestsTo(s.path), 1);
    }
  }
}

}  // namespace
