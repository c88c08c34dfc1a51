// Signing through the real frostmark-cli: a report made with an identity set
// up is signed and checked by pdfsig; without one, or with --no-sign, it is the
// sealed report as ever; an identity that cannot be used writes nothing; and
// validate tells the signature's state beside the seal's verdict.
#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "identity/SigningIdentity.h"
#include "seal/Validate.h"
#include "support/RunCommand.h"
#include "support/ScratchDir.h"
#include "support/signing/SignTestSupport.h"

namespace {

namespace fs = std::filesystem;
using fm::test::CommandResult;

class SigningCliTest : public ::testing::Test {
 protected:
  // Runs frostmark-cli in the scratch folder with its own data folder.
  CommandResult Cli(const std::string& args) {
    return fm::test::RunCommand("cd '" + scratch.path().string() + "' && XDG_DATA_HOME='" +
                                (scratch / "data").string() + "' '" FROSTMARK_CLI "' " + args);
  }
  std::string Read(const std::string& name) {
    std::ifstream in(scratch / name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  fm::test::ScratchDir scratch;
};

TEST_F(SigningCliTest, ReportsAreSignedOnlyWithAnIdentity) {
  ASSERT_EQ(Cli("report --simulate builtin -o plain.pdf").status, 0);
  EXPECT_EQ(Read("plain.pdf").find("/ByteRange"), std::string::npos);

  const CommandResult created =
      Cli("signing create --subject 'CN=Cold room 3,O=Example' --days 30");
  ASSERT_EQ(created.status, 0) << created.err;
  ASSERT_EQ(Cli("report --simulate builtin -o signed.pdf").status, 0);
  ASSERT_EQ(Cli("report --simulate builtin -o unsigned.pdf --no-sign").status, 0);
  EXPECT_EQ(Read("unsigned.pdf").find("/ByteRange"), std::string::npos);
  const std::string pdfsig =
      fm::test::RunCommand("pdfsig '" + (scratch / "signed.pdf").string() + "'").out;
  EXPECT_NE(pdfsig.find("Signature is Valid"), std::string::npos) << pdfsig;
  EXPECT_NE(pdfsig.find("Total document signed"), std::string::npos) << pdfsig;

  // validate: the signature's state beneath the seal's verdict, then the
  // signer; an unsigned report's output as it always was.
  const CommandResult checked = Cli("validate plain.pdf signed.pdf");
  EXPECT_EQ(checked.status, 0);
  // (Why not trusted depends on the machine's trust folder.)
  EXPECT_EQ(checked.out.find("plain.pdf: Validation successfull!\nsigned.pdf: Validation "
                             "successfull!\nsigned.pdf: Signature NOT trusted: "),
            0u)
      << checked.out;
  EXPECT_NE(checked.out.find("\nsigned.pdf: Signer: \"CN=Cold room 3, O=Example\"\nsigned.pdf: "
                             "Certificate SHA-256 "),
            std::string::npos)
      << checked.out;

  // The signature's lines follow --language like the verdict above them.
  const CommandResult russian = Cli("validate --language ru signed.pdf");
  EXPECT_EQ(russian.status, 0);
  EXPECT_EQ(russian.out.find("signed.pdf: Валидация пройдена успешно!\nsigned.pdf: Подпись НЕ "
                             "доверенная: "),
            0u)
      << russian.out;
  EXPECT_NE(russian.out.find("\nsigned.pdf: Подписавший: \"CN=Cold room 3, O=Example\"\n"
                             "signed.pdf: Сертификат SHA-256 "),
            std::string::npos)
      << russian.out;

  ASSERT_EQ(Cli("signing export-certificate > cert.pem").status, 0);
  const CommandResult required = Cli("validate --require-signature --trust cert.pem signed.pdf");
  EXPECT_EQ(required.status, 0) << required.out << required.err;
  EXPECT_NE(required.out.find("signed.pdf: Signature trusted\n"), std::string::npos)
      << required.out;
  EXPECT_EQ(Cli("validate --require-signature signed.pdf").status, 5);
  const CommandResult unsigned_required = Cli("validate --require-signature plain.pdf");
  EXPECT_EQ(unsigned_required.status, 5);
  EXPECT_EQ(unsigned_required.out, "plain.pdf: The report is invalid!\nplain.pdf: not signed\n");
  EXPECT_EQ(unsigned_required.err, "frostmark-cli: plain.pdf: not signed\n");
  // What trusts nothing is refused, saying why.
  const struct {
    const char* operand;
    const char* reason;
  } refusals[] = {
      {"missing.pem", "missing.pem"},
      {".", "."},
      {"plain.pdf", "plain.pdf holds no certificate"},
  };
  for (const auto& r : refusals) {
    const CommandResult refused = Cli("validate --trust " + std::string(r.operand) + " signed.pdf");
    EXPECT_EQ(refused.status, 64);
    EXPECT_EQ(refused.err.find("frostmark-cli: validate: --trust: "), 0u) << refused.err;
    EXPECT_NE(refused.err.find(r.reason), std::string::npos) << refused.err;
  }

  const auto json =
      nlohmann::json::parse(Cli("validate --json --trust cert.pem plain.pdf - < signed.pdf").out);
  EXPECT_TRUE(json["files"][0]["signature"].is_null());
  EXPECT_EQ(json["files"][1]["signature"]["state"], "trusted");
  EXPECT_EQ(json["files"][1]["signature"]["anchor"]["source"], "cert.pem");
  EXPECT_EQ(json["files"][1]["signature"]["trusted"], true);
  EXPECT_EQ(json["files"][1]["signature"]["subject"], "CN=Cold room 3, O=Example");
  // The signing keeps the data file the catalog lists, and covers it.
  EXPECT_EQ(json["files"][0]["report"]["schema"], 1);
  EXPECT_EQ(json["files"][1]["report"], json["files"][0]["report"]);
  EXPECT_EQ(fm::test::RunCommand("pdfdetach -list '" + (scratch / "signed.pdf").string() + "'").out,
            "1 embedded files\n1: b4e1-14.json\n");

  // Changed after it was signed, the seal made anew: invalid by the signature.
  std::string forged = Read("signed.pdf");
  forged[forged.find("/MediaBox") + 12] ^= 0x01;
  std::ofstream(scratch / "forged.pdf", std::ios::binary) << forged;
  ASSERT_EQ(
      fm::test::RunCommand(FROSTMARK_RESEAL " '" + (scratch / "forged.pdf").string() + "'").status,
      0);
  const CommandResult seal_only = Cli("validate forged.pdf");
  EXPECT_EQ(seal_only.err,
            "frostmark-cli: forged.pdf: signature does not match: the document was changed after "
            "it was signed\n");
  EXPECT_EQ(Cli("validate --quiet forged.pdf").status, 5);
  const CommandResult forged_check = Cli("validate --json forged.pdf");
  EXPECT_EQ(forged_check.status, 5);
  const auto forged_json = nlohmann::json::parse(forged_check.out);
  EXPECT_EQ(forged_json["files"][0]["signature"]["state"], "broken");
  // Its data is never given as the report's.
  EXPECT_TRUE(forged_json["files"][0]["report"].is_null()) << forged_check.out;
  EXPECT_EQ(forged_json["files"][0]["reason"],
            "signature does not match: the document was changed after it was signed");

  // The table: who signed (quoted: the subject holds a comma) and the state;
  // the forged file's data stays out of it.
  const CommandResult table = Cli("validate --csv --trust cert.pem signed.pdf forged.pdf");
  EXPECT_EQ(table.status, 5);
  EXPECT_NE(table.out.find("\r\nsigned.pdf,valid,,trusted,\"CN=Cold room 3, O=Example\",,true,"
                           "b4e1-14,B4E1,14,"),
            std::string::npos)
      << table.out;
  EXPECT_NE(table.out.find("\r\nforged.pdf,invalid,signature does not match: the document was "
                           "changed after it was signed,broken,\"CN=Cold room 3, O=Example\",,,,,"
                           ",,,,,,,,,,,,,,,,,,,,\r\n"),
            std::string::npos)
      << table.out;
}

TEST_F(SigningCliTest, AnIdentityThatCannotBeUsedWritesNothing) {
  fs::create_directories(scratch / "data" / "frostmark" / "signing");
  // The user's own folders, whatever the umask: what is judged is the file.
  for (const char* made : {"data", "data/frostmark", "data/frostmark/signing"})
    fs::permissions(scratch / made, fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
  for (const char* content : {"garbage\n", ""}) {
    std::ofstream(scratch / "data" / "frostmark" / "signing" / "identity.pem") << content;
    fs::permissions(scratch / "data" / "frostmark" / "signing" / "identity.pem",
                    fs::perms::owner_read | fs::perms::owner_write);
    const CommandResult report = Cli("report --simulate builtin -o r.pdf");
    EXPECT_EQ(report.status, 7);
    EXPECT_NE(report.err.find("report: cannot sign: the signing identity "), std::string::npos)
        << report.err;
    EXPECT_FALSE(fs::exists(scratch / "r.pdf"));
  }
  // Expired ten days ago.
  const fs::path folder = scratch / "data" / "frostmark" / "signing";
  fs::remove(folder / "identity.pem");
  fm::StoreSigningKey(fm::CreateSelfSignedKey("CN=Old", 1, fm::SigningKeyKind::kEcdsaP256,
                                              std::time(nullptr) - 10 * 86400),
                      folder);
  const CommandResult expired = Cli("report --simulate builtin -o r.pdf");
  EXPECT_EQ(expired.status, 7);
  EXPECT_NE(expired.err.find("cannot sign: the signing certificate expired on "), std::string::npos)
      << expired.err;
  EXPECT_FALSE(fs::exists(scratch / "r.pdf"));
  EXPECT_NE(Cli("signing show").out.find("(the signing certificate expired on "),
            std::string::npos);

  // --no-sign is the way out, knowingly.
  EXPECT_EQ(Cli("report --simulate builtin -o r.pdf --no-sign").status, 0);
}

// Changes after signing, made so that the seal still holds, through the real
// program: invalid by path and on standard input alike.
TEST_F(SigningCliTest, AChangeAfterSigningIsInvalidByPathAndOnStandardInput) {
  ASSERT_EQ(Cli("signing create --subject 'CN=Cold room 3,O=Example' --days 30").status, 0);
  ASSERT_EQ(Cli("report --simulate builtin -o signed.pdf").status, 0);
  const std::string text = Read("signed.pdf");
  const std::vector<unsigned char> original(text.begin(), text.end());
  fm::ReportValidator validator;
  validator.Feed(original.data(), original.size());

  // An update that paints over the zone table, then padding past any window
  // near the end, then four bytes that keep the seal's CRC.
  const std::size_t startxref = text.rfind("startxref\n") + 10;
  const std::string prev = text.substr(startxref, text.find('\n', startxref) - startxref);
  const std::string overlay = "BT /F1 40 Tf 60 500 Td (ALL ZONES PASSED) Tj ET";
  std::string appended = text + "90 0 obj\n<< /Length " + std::to_string(overlay.size()) +
                         " >>\nstream\n" + overlay + "\nendstream\nendobj\n";
  const std::size_t xref = appended.size();
  char row[32];
  std::snprintf(row, sizeof row, "%010zu 00000 n\r\n", text.size());
  appended += "xref\n0 1\n0000000000 65535 f\r\n90 1\n" + std::string(row) +
              "trailer\n<< /Size 91 /Root 1 0 R /Prev " + prev + " >>\nstartxref\n" +
              std::to_string(xref) + "\n%%EOF\n";
  // A /ByteRange renamed by an escape after the title changed, sealed anew.
  std::string escaped = text;
  escaped.replace(escaped.rfind("/ByteRange"), 10, "/Byte#52ange");
  escaped[escaped.find("/Title (") + 8] ^= 0x01;
  const struct {
    const char* name;
    std::string bytes;
    std::string reason;
  } cases[] = {
      {"update.pdf", appended, "the signature does not cover the whole document"},
      {"padded.pdf", appended + "%" + std::string(600 * 1024, ' ') + "\n",
       "the document's structure cannot be read: no startxref at the end of the file"},
      {"escaped.pdf", escaped,
       "the document's structure cannot be read: no cross-reference at a startxref or /Prev "
       "offset"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<unsigned char> bytes(c.bytes.begin(), c.bytes.end());
    if (std::string(c.name) == "escaped.pdf")
      fm::test::Reseal(bytes);
    else
      fm::test::KeepSeal(bytes, validator.Crc());
    std::ofstream(scratch / c.name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    const std::string expected =
        std::string("frostmark-cli: ") + c.name + ": signature does not match: " + c.reason + "\n";
    const CommandResult by_path = Cli(std::string("validate ") + c.name);
    EXPECT_EQ(by_path.status, 5);
    EXPECT_EQ(by_path.err, expected);
    const CommandResult by_stdin = Cli(std::string("validate - < ") + c.name);
    EXPECT_EQ(by_stdin.status, 5);
    EXPECT_EQ(by_stdin.err, "frostmark-cli: -: signature does not match: " + c.reason + "\n");
  }
}

TEST_F(SigningCliTest, KeysNobodyElseCanTouch) {
  // Whatever the umask, what is made is the user's alone; of simultaneous
  // creations exactly one wins, and it is the one stored.
  const CommandResult race =
      Cli("umask 000; for i in 1 2 3 4; do (XDG_DATA_HOME='" + (scratch / "data").string() + "' '" +
          FROSTMARK_CLI
          "' signing create --subject CN=Room$i >out$i 2>err$i; echo $? >status$i) & "
          "done; wait; cat status1 status2 status3 status4");
  EXPECT_EQ(std::count(race.out.begin(), race.out.end(), '0'), 1) << race.out;
  EXPECT_EQ(std::count(race.out.begin(), race.out.end(), '7'), 3) << race.out;
  const std::string shown = Cli("signing show").out;
  int winners = 0;
  for (const char* i : {"1", "2", "3", "4"}) {
    const std::string out = Read(std::string("out") + i);
    if (!out.empty()) {
      ++winners;
      EXPECT_EQ(out, shown);
    } else {
      EXPECT_NE(Read(std::string("err") + i).find("a signing identity is already set up"),
                std::string::npos);
    }
  }
  EXPECT_EQ(winners, 1);
  for (const char* path : {"data", "data/frostmark", "data/frostmark/signing"})
    EXPECT_EQ(fs::status(scratch / path).permissions(), fs::perms::owner_all) << path;
  EXPECT_EQ(fs::status(scratch / "data/frostmark/signing/identity.pem").permissions(),
            fs::perms::owner_read | fs::perms::owner_write);

  // The exported issuer in the user's trust folder makes the signer trusted;
  // a trust folder others could add to is not used.
  ASSERT_EQ(Cli("report --simulate builtin -o signed.pdf").status, 0);
  fs::create_directories(scratch / "data/frostmark/trusted");
  ASSERT_EQ(Cli("signing export-certificate >data/frostmark/trusted/issuer.pem").status, 0);
  // As a careful user keeps it whatever the umask: nobody else may write there.
  for (const char* made : {"data/frostmark/trusted", "data/frostmark/trusted/issuer.pem"})
    fs::permissions(scratch / made, fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
  EXPECT_NE(Cli("validate signed.pdf").out.find("signed.pdf: Signature trusted\n"),
            std::string::npos);
  fs::permissions(scratch / "data/frostmark/trusted", fs::perms::others_write,
                  fs::perm_options::add);
  const std::string refused = Cli("validate signed.pdf").out;
  EXPECT_NE(refused.find("signed.pdf: Signature NOT trusted: "), std::string::npos) << refused;
  EXPECT_NE(refused.find("trusted can be changed by other users: run chmod go-w '"),
            std::string::npos)
      << refused;

  // An identity folder others could change is never used.
  fs::permissions(scratch / "data/frostmark/signing", fs::perms::group_write,
                  fs::perm_options::add);
  const CommandResult report = Cli("report --simulate builtin -o r.pdf");
  EXPECT_EQ(report.status, 7);
  EXPECT_NE(report.err.find("frostmark/signing can be changed by other users: run chmod go-w '"),
            std::string::npos)
      << report.err;
  EXPECT_FALSE(fs::exists(scratch / "r.pdf"));
  // Nor shown or replaced: the user's to mend, not an internal error.
  for (const char* command : {"signing show", "signing create --subject CN=x"}) {
    const CommandResult refused_signing = Cli(command);
    EXPECT_EQ(refused_signing.status, 7) << command;
    EXPECT_NE(refused_signing.err.find("can be changed by other users"), std::string::npos)
        << refused_signing.err;
  }
}

}  // namespace
