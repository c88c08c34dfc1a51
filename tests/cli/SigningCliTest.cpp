// Signing through the real frostmark-cli: a report made with an identity set
// up is signed and checked by pdfsig; without one, or with --no-sign, it is the
// sealed report as ever; an identity that cannot be used writes nothing; and
// validate tells the signature's state beside the seal's verdict.
#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "VirtualIndicator.h"
#include "identity/SigningIdentity.h"
#include "platform/Hex.h"
#include "seal/Validate.h"
#include "signature/CrcSolver.h"
#include "signature/SignReport.h"
#include "support/RunCommand.h"
#include "support/ScratchDir.h"
#include "support/signing/CertificateMint.h"
#include "support/signing/DerTree.h"
#include "support/signing/SignTestSupport.h"

namespace {

namespace fs = std::filesystem;
using fm::test::CommandResult;

class SigningCliTest : public ::testing::Test {
 protected:
  // Runs frostmark-cli in the scratch folder with its own data folder.
  CommandResult Cli(const std::string& args, const std::string& before = "") {
    return fm::test::RunCommand("cd '" + scratch.path().string() + "' && XDG_DATA_HOME='" +
                                (scratch / "data").string() + "' " + before +
                                "'" FROSTMARK_CLI "' " + args);
  }
  // frostmark-cli report ARGS from the virtual indicator: a real one to the
  // program, so that its report is signed (a simulated one's never is).
  CommandResult Report(const std::string& args) {
    return Cli("report " + args, fm::test::WithVirtualIndicator());
  }
  void SetUp() override {
    if (Cli("--version", fm::test::WithVirtualIndicator()).status == fm::test::kNoVirtualIndicator)
      GTEST_SKIP() << "signed reports need the virtual indicator (root, mount namespaces)";
  }
  std::string Read(const std::string& name) {
    std::ifstream in(scratch / name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  fm::test::ScratchDir scratch;
};

// text with the signature in its /Contents changed by edit (its SignedData)
// and padded with zeros as it was, as a forger makes it: nothing the signature
// covers is changed, and the seal is kept through the free bits the signature
// carries unsigned, as the signer sets them.
template <class Edit>
std::string ChangeSignature(std::string text, Edit edit) {
  const std::vector<unsigned char> original(text.begin(), text.end());
  fm::ReportValidator sealed;
  sealed.Feed(original.data(), original.size());
  const auto der = fm::test::ExtractSignature(original).der;
  const std::size_t at = text.find(fm::HexBytesUpper(der));
  const std::size_t end = text.find('>', at);
  fm::test::DerTree cms = fm::test::ParseDer(der);
  edit(cms[1][0]);
  // The free bytes: the one OCTET STRING of the signer's unsigned attributes.
  fm::test::DerTree& free_bytes = cms[1][0].children.back()[0].children.back()[0][1][0];
  if (free_bytes.content.size() != fm::kFreeBytes) throw std::runtime_error("no free bytes");
  free_bytes.content.assign(fm::kFreeBytes, 0);
  const auto encoded = cms.Encode();
  std::string hex = fm::HexBytesUpper(encoded);
  if (hex.size() > end - at) throw std::runtime_error("no room in /Contents");
  hex.resize(end - at, '0');
  text.replace(at, hex.size(), hex);
  // The free bytes' hex digits, each a '0' that may become '1'.
  const std::vector<unsigned char> zeros(fm::kFreeBytes, 0);
  const auto found = std::search(encoded.begin(), encoded.end(), zeros.begin(), zeros.end());
  const std::size_t first = at + 2 * static_cast<std::size_t>(found - encoded.begin());
  std::vector<std::uint32_t> effects;
  for (std::size_t i = 0; i < 2 * fm::kFreeBytes; ++i)
    effects.push_back(fm::CrcFlipEffect('0' ^ '1', text.size() - 1 - (first + i)));
  fm::ReportValidator changed;
  changed.Feed(reinterpret_cast<const unsigned char*>(text.data()), text.size());
  const auto chosen = fm::SolveCrcEffects(effects, sealed.Crc() ^ changed.Crc());
  if (!chosen) throw std::runtime_error("the seal cannot be kept");
  for (std::size_t i = 0; i < effects.size(); ++i)
    if ((*chosen)[i]) text[first + i] = '1';
  return text;
}

TEST_F(SigningCliTest, ReportsAreSignedOnlyWithAnIdentity) {
  ASSERT_EQ(Report("-o plain.pdf").status, 0);
  EXPECT_EQ(Read("plain.pdf").find("/ByteRange"), std::string::npos);

  const CommandResult created =
      Cli("signing create --subject 'CN=Cold room 3,O=Example' --days 30");
  ASSERT_EQ(created.status, 0) << created.err;
  ASSERT_EQ(Report("-o signed.pdf").status, 0);
  ASSERT_EQ(Report("-o unsigned.pdf --no-sign").status, 0);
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
  EXPECT_EQ(checked.out.find("plain.pdf: Validation successfull!\nplain.pdf: Report No. "
                             "b4e1-14\nplain.pdf: Made "),
            0u)
      << checked.out;
  EXPECT_NE(checked.out.find("\nsigned.pdf: Validation successfull!\nsigned.pdf: Signature NOT "
                             "trusted: "),
            std::string::npos)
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
  EXPECT_NE(table.out.find("\r\nsigned.pdf,valid,,trusted,\"CN=Cold room 3, O=Example\",,false,"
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
    const CommandResult report = Report("-o r.pdf");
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
  const CommandResult expired = Report("-o r.pdf");
  EXPECT_EQ(expired.status, 7);
  EXPECT_NE(expired.err.find("cannot sign: the signing certificate expired on "), std::string::npos)
      << expired.err;
  EXPECT_FALSE(fs::exists(scratch / "r.pdf"));
  EXPECT_NE(Cli("signing show").out.find("(the signing certificate expired on "),
            std::string::npos);

  // --no-sign is the way out, knowingly.
  EXPECT_EQ(Report("-o r.pdf --no-sign").status, 0);
}

// A simulated indicator's report is never signed, whatever identity is set
// up, broken or not: the command still makes it, says why in one line, and
// validate says in every form that it is no measurement; a measured one is
// signed and says nothing of simulation.
TEST_F(SigningCliTest, ASimulatedReportIsNeverSignedAndSaysSo) {
  ASSERT_EQ(Cli("signing create --subject 'CN=Cold room 3,O=Example' --days 30").status, 0);
  const std::string note =
      "frostmark-cli: The report is not signed: it was made from a simulated indicator, not a "
      "measurement.\n";
  const CommandResult simulated = Cli("report --simulate builtin -o simulated.pdf");
  EXPECT_EQ(simulated.status, 0);
  EXPECT_EQ(simulated.err, note);
  EXPECT_EQ(Read("simulated.pdf").find("/ByteRange"), std::string::npos);
  ASSERT_EQ(Report("-o measured.pdf").status, 0);

  const CommandResult text = Cli("validate simulated.pdf measured.pdf");
  EXPECT_EQ(text.status, 0);
  EXPECT_NE(text.out.find("simulated.pdf: Validation successfull!\n"
                          "simulated.pdf: Made from a simulated indicator — not a measurement\n"),
            std::string::npos)
      << text.out;
  EXPECT_EQ(text.out.find("measured.pdf: Made from"), std::string::npos) << text.out;
  const CommandResult russian = Cli("validate --language ru simulated.pdf");
  EXPECT_NE(russian.out.find("simulated.pdf: Сделан по имитации индикатора — не измерение\n"),
            std::string::npos)
      << russian.out;
  const auto json = nlohmann::json::parse(Cli("validate --json simulated.pdf measured.pdf").out);
  EXPECT_EQ(json["files"][0]["simulated"], true);
  EXPECT_TRUE(json["files"][0]["signature"].is_null());
  EXPECT_EQ(json["files"][1]["simulated"], false);
  // An unsigned report stays what it is when a signature is required.
  EXPECT_EQ(Cli("validate --require-signature simulated.pdf").status, 5);

  // A broken identity does not stop the simulated report either.
  std::ofstream(scratch / "data" / "frostmark" / "signing" / "identity.pem", std::ios::trunc)
      << "garbage\n";
  const CommandResult broken = Cli("report --simulate builtin --force -o simulated.pdf");
  EXPECT_EQ(broken.status, 0) << broken.err;
  EXPECT_EQ(broken.err, note);
}

// The trust hand-over as README tells it, from the screen alone: the first
// fingerprint signing show prints is the exported file's, and a signer whose
// issuer is not trusted is told so in plain words with what to do, in the
// chosen language; OpenSSL's words only in --json's detail.
TEST_F(SigningCliTest, TheTrustHandOverIsWhatTheScreenSays) {
  ASSERT_EQ(Cli("signing create --subject 'CN=Cold room 3,O=Example' --days 30").status, 0);
  ASSERT_EQ(Report("-o signed.pdf").status, 0);
  const std::string shown = Cli("signing show").out;
  ASSERT_EQ(Cli("signing export-certificate > cold-room-3.pem").status, 0);
  const std::string x509 =
      fm::test::RunCommand("openssl x509 -in '" + (scratch / "cold-room-3.pem").string() +
                           "' -noout -fingerprint -sha256")
          .out;
  const std::string fingerprint = x509.substr(x509.find('=') + 1, 95);
  EXPECT_EQ(shown.find("For auditors to trust (signing export-certificate): "), 0u) << shown;
  EXPECT_EQ(shown.find("fingerprint"),
            shown.find("SHA-256 fingerprint to compare: " + fingerprint + "\n") + 8)
      << shown;

  // Trusting someone else's certificate only.
  const fm::SigningKey other = fm::CreateSelfSignedKey(
      "CN=Elsewhere", 30, fm::SigningKeyKind::kEcdsaP256, std::time(nullptr) - 60);
  std::ofstream(scratch / "other.pem") << fm::CertificatePem(other.certificate.get());
  const CommandResult english = Cli("validate --trust other.pem signed.pdf");
  EXPECT_NE(
      english.out.find("signed.pdf: Signature NOT trusted: the signer's issuer is not among "
                       "your trusted certificates: to trust it, add its certificate (SHA-256 " +
                       fingerprint +
                       "; the organisation exports it with frostmark-cli "
                       "signing export-certificate) with --trust FILE or to a trust folder"),
      std::string::npos)
      << english.out;
  const CommandResult russian = Cli("validate --language ru --trust other.pem signed.pdf");
  EXPECT_NE(russian.out.find("signed.pdf: Подпись НЕ доверенная: издателя подписавшего нет среди "
                             "ваших доверенных сертификатов: чтобы доверять ему, добавьте его "
                             "сертификат (SHA-256 " +
                             fingerprint),
            std::string::npos)
      << russian.out;
  for (const std::string& out : {english.out, russian.out})
    EXPECT_EQ(out.find("self-signed"), std::string::npos) << out;
  const auto json = nlohmann::json::parse(Cli("validate --json --trust other.pem signed.pdf").out);
  const auto signature = json["files"][0]["signature"];
  EXPECT_EQ(signature["problem"].get<std::string>().find("the signer's issuer is not among"), 0u);
  EXPECT_EQ(signature["detail"], "self-signed certificate in certificate chain");

  // Done as it says: trusted.
  EXPECT_NE(Cli("validate --trust cold-room-3.pem signed.pdf")
                .out.find("signed.pdf: Signature trusted\n"),
            std::string::npos);
}

// A signed report shows who signed, when and why on the page itself, drawn
// with the page's own faces in either language: pdftotext reads the lines and
// pdftoppm draws them; pdfsig still finds the signature valid. An unsigned
// report has nothing there.
TEST_F(SigningCliTest, ASignedReportShowsItsSignatureOnThePage) {
  ASSERT_EQ(Cli("signing create --subject 'CN=Холодильная камера 3,O=Example' --days 30").status,
            0);
  // The darkest pixel of the page's lower part (the lowest fifth), 0 black, 255 white.
  const auto darkest_below = [this](const std::string& name) {
    const std::string pgm =
        fm::test::RunCommand("pdftoppm -gray -r 36 -singlefile '" + (scratch / name).string() + "'")
            .out;
    std::istringstream in(pgm);
    std::string magic;
    int width = 0, height = 0, maximum = 0;
    in >> magic >> width >> height >> maximum;
    in.get();
    const std::string pixels(std::istreambuf_iterator<char>(in), {});
    int darkest = 255;
    for (std::size_t at = std::size_t(width) * (height * 4 / 5); at < pixels.size(); ++at)
      darkest = std::min(darkest, static_cast<int>(static_cast<unsigned char>(pixels[at])));
    return darkest;
  };
  const struct {
    const char* language;
    std::vector<std::string> lines;
  } cases[] = {
      {"en",
       {"Signed by: Холодильная камера 3, Example", "Signed at: ", " UTC, local time ",
        "Meaning of the signature: Issued by"}},
      {"ru",
       {"Подписал: Холодильная камера 3, Example", "Время подписи: ", " UTC, местное ",
        "Значение подписи: Выдан"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.language);
    const std::string name = std::string("signed-") + c.language + ".pdf";
    ASSERT_EQ(Report(std::string("--language ") + c.language + " -o " + name).status, 0);
    const std::string text =
        fm::test::RunCommand("pdftotext '" + (scratch / name).string() + "' -").out;
    for (const std::string& line : c.lines)
      EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;
    const std::string pdfsig =
        fm::test::RunCommand("pdfsig '" + (scratch / name).string() + "'").out;
    EXPECT_NE(pdfsig.find("Signature is Valid"), std::string::npos) << pdfsig;
    EXPECT_NE(pdfsig.find("Total document signed"), std::string::npos) << pdfsig;
    const auto qpdf = fm::test::RunCommand("qpdf --check '" + (scratch / name).string() + "'");
    EXPECT_EQ(qpdf.status, 0) << qpdf.out << qpdf.err;
    EXPECT_EQ(Cli("validate " + name).status, 0);
    EXPECT_NE(Read(name).find("/Reason <FEFF"), std::string::npos);
    EXPECT_LT(darkest_below(name), 200);  // 8 pt text at 36 dpi is grey
    // Nothing new embedded: the page's three faces.
    const std::string fonts =
        fm::test::RunCommand("pdffonts '" + (scratch / name).string() + "'").out;
    EXPECT_EQ(std::count(fonts.begin(), fonts.end(), '\n'), 2 + 3) << fonts;
  }
  ASSERT_EQ(Report("--no-sign -o unsigned.pdf").status, 0);
  EXPECT_EQ(darkest_below("unsigned.pdf"), 255);
  EXPECT_EQ(Read("unsigned.pdf").find("/AP"), std::string::npos);
}

// Changes after signing, made so that the seal still holds, and signatures no
// PDF reader verifies, through the real program: invalid by path and on
// standard input alike.
TEST_F(SigningCliTest, AChangeAfterSigningIsInvalidByPathAndOnStandardInput) {
  ASSERT_EQ(Cli("signing create --subject 'CN=Cold room 3,O=Example' --days 30").status, 0);
  ASSERT_EQ(Report("-o signed.pdf").status, 0);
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
  // What is not signed in the signature: its list of digest algorithms named
  // another, junk for revocation lists.
  const std::string digests = ChangeSignature(text, [](fm::test::DerTree& signed_data) {
    signed_data[1][0][0].content.back() ^= 0x03;  // SHA-256 (…2.1) to SHA-384 (…2.2)
  });
  const std::string crls = ChangeSignature(text, [](fm::test::DerTree& signed_data) {
    signed_data.children.insert(
        signed_data.children.end() - 1,
        fm::test::DerNode(0xA1, {fm::test::DerLeaf(0x04, {'j', 'u', 'n', 'k'})}));
  });
  // A key no PDF reader verifies, which signing import refuses.
  const auto secp256k1 = fm::SignSealedReport(
      fm::test::MakeSealedReport(),
      fm::test::MintCertificate({"CN=Cold room 3,O=Example", std::time(nullptr) - 86400,
                                 std::time(nullptr) + 86400, false, "", nullptr, "secp256k1"}),
      std::time(nullptr) - 60);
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
      {"digests.pdf", digests, "the signature's digest algorithms are not the signer's"},
      {"crls.pdf", crls, "the signature carries revocation information of another kind"},
      {"secp256k1.pdf",
       {secp256k1.begin(), secp256k1.end()},
       "the signer's key is not one PDF readers verify (EC secp256k1; RSA or ECDSA on P-256, "
       "P-384 or P-521 is needed)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<unsigned char> bytes(c.bytes.begin(), c.bytes.end());
    if (std::string(c.name) == "update.pdf" || std::string(c.name) == "padded.pdf")
      fm::test::KeepSeal(bytes, validator.Crc());
    else if (std::string(c.name) == "escaped.pdf")
      fm::test::Reseal(bytes);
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
  ASSERT_EQ(Report("-o signed.pdf").status, 0);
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
  const CommandResult report = Report("-o r.pdf");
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
