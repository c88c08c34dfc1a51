// Trust through the real frostmark-cli: --trust restricts, the system's store
// counts only with --system-trust, a trusted organisation cannot sign in
// another's name, certificates are judged now, and a lookalike subject cannot
// imitate the trusted line.
#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "identity/SigningIdentity.h"
#include "signature/SignReport.h"
#include "support/RunCommand.h"
#include "support/ScratchDir.h"
#include "support/signing/CertificateMint.h"
#include "support/signing/SignTestSupport.h"

namespace {

namespace fs = std::filesystem;
using fm::SigningKey;
using fm::test::CertificateSpec;
using fm::test::CommandResult;
using fm::test::MintCertificate;

// The tests mint keys and certificates, sign one sealed report with them, and run the real command
// through a shell on the resulting PDF and PEM files. Data passes between the two sides as files
// in a scratch folder, so a certificate or report must be written before the command that names it
// runs. Results are read from the exit status, the printed text or the JSON. With
// --require-signature an untrusted signature gives status 5; without it the same report still
// gives 0, since its seal is intact. Times are offsets from the clock, so the certificates do not
// age with the source.
constexpr std::time_t kYear = 365 * 86400;

// GoogleTest builds a new fixture for each test, so the scratch folder, the data folder and its
// trusted certificates start afresh and nothing trusted in one test leaks into the next.
class TrustCliTest : public ::testing::Test {
 protected:
  // The folder "empty" stays empty: it serves as SSL_CERT_DIR, and the default bundle names a file
  // in it that is not created. A test that passes no bundle therefore runs with a system store
  // that holds no CA.
  void SetUp() override {
    fs::create_directories(scratch / "empty");
    // A measured indicator's report (a simulated one's is never signed).
    sealed_ = fm::test::MakeSealedReport();
  }

  // frostmark-cli in the scratch folder, with its own data folder and a
  // stand-in system store (only the named bundle).
  CommandResult Cli(const std::string& args, const std::string& bundle = "empty/none.pem") {
    // The cd comes first so that relative names such as cold.pem, the bundle and "empty" resolve
    // in the scratch folder. args goes to the shell unquoted so that it splits into separate
    // words; a file name with a space in it would need its own quotes.
    return fm::test::RunCommand("cd '" + scratch.path().string() + "' && XDG_DATA_HOME='" +
                                (scratch / "data").string() + "' SSL_CERT_FILE='" + bundle +
                                "' SSL_CERT_DIR=empty '" FROSTMARK_CLI "' " + args);
  }
  // The report signed by key at when, as name; the certificate as name.pem.
  void Sign(const SigningKey& key, std::time_t when, const std::string& name) {
    // Every report is made from the same sealed_ bytes, so two PDFs differ in their signature and
    // not in their content. when is the claimed signing time and may lie in the past or the
    // future.
    const auto bytes = fm::SignSealedReport(sealed_, key, when);
    // Each stream is a temporary that closes at the end of its statement, so both files are
    // complete on disk before a later Cli call reads them.
    std::ofstream(scratch / (name + ".pdf"), std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    std::ofstream(scratch / (name + ".pem")) << fm::CertificatePem(key.certificate.get());
  }
  // A self-signed key is its own anchor: its PEM is what --trust or the trust folder names. The
  // start a year back lets a report signed at Now() - 60 be accepted.
  static SigningKey Legacy(const char* subject) {
    return fm::CreateSelfSignedKey(subject, 3650, fm::SigningKeyKind::kEcdsaP256, Now() - kYear);
  }
  static std::time_t Now() { return std::time(nullptr); }

  fm::test::ScratchDir scratch;
  std::vector<unsigned char> sealed_;
};

TEST_F(TrustCliTest, ATrustedOrganisationCannotSignInAnothersName) {
  const SigningKey cold = Legacy("CN=Cold room 3,O=Example Logistics");
  const SigningKey dock = Legacy("CN=Dock 1,O=Other Carrier");
  Sign(cold, Now() - 60, "cold");
  Sign(dock, Now() - 60, "dock");
  // This certificate copies dock's subject but is issued by cold, and both are named by --trust.
  // Its issuer being trusted must not be enough, because the name belongs to dock, whose key did
  // not make the signature.
  Sign(MintCertificate(
           {"CN=Dock 1,O=Other Carrier", Now() - kYear, Now() + kYear, false, "", &cold}),
       Now() - 60, "minted");
  const std::string trusting = "--trust cold.pem --trust dock.pem ";
  const std::string trust = "validate --require-signature " + trusting;
  const CommandResult genuine = Cli(trust + "dock.pdf");
  EXPECT_EQ(genuine.status, 0) << genuine.out << genuine.err;
  // Finding the text at position 0 requires the output to begin with exactly these lines in this
  // order; a match further down would fail.
  EXPECT_EQ(genuine.out.find("dock.pdf: Validation successfull!\ndock.pdf: Signature trusted\n"
                             "dock.pdf: Report No. ab1c-07\ndock.pdf: Made 12/11/26 14:40:00\n"
                             "dock.pdf: Indicator AB1C: OK\n"
                             "dock.pdf: Signer: \"CN=Dock 1, O=Other Carrier\"\n"),
            0u)
      << genuine.out;
  EXPECT_NE(
      genuine.out.find("dock.pdf: Trusted through \"CN=Dock 1, O=Other Carrier\" (dock.pem)\n"),
      std::string::npos)
      << genuine.out;

  const CommandResult minted = Cli(trust + "minted.pdf");
  EXPECT_EQ(minted.status, 5);
  EXPECT_EQ(
      minted.out.find("minted.pdf: The report is invalid!\nminted.pdf: Signature NOT trusted: "
                      "a trusted certificate has this subject, but the signature is made "
                      "with another key\n"),
      0u)
      << minted.out;
  EXPECT_EQ(minted.out.find("Trusted through"), std::string::npos);
  // The same file without --require-signature: the status is 0 and the first line reports success,
  // but the second must still say that the signature is not trusted.
  const CommandResult loose = Cli("validate " + trusting + "minted.pdf");
  EXPECT_EQ(loose.status, 0);
  EXPECT_EQ(
      loose.out.find("minted.pdf: Validation successfull!\nminted.pdf: Signature NOT trusted: "),
      0u)
      << loose.out;
}

// An auditor trusts a one-time issuer, bound to its signer's name, by --trust
// or a trust folder, with the system's store or without. No CA of the system's
// store can sign in the names that issuer stands for, and the issuer itself
// cannot slip a certificate without a name past its constraint.
TEST_F(TrustCliTest, NameClaimsAndConstraintsHoldUnderEveryTrustOption) {
  const std::string name = "CN=Cold room 3,O=Example Logistics";
  // The fifth value is the name the issuer is bound to. Its own subject adds an OU to that name
  // and so lies within it.
  const SigningKey issuer =
      MintCertificate({name + ",OU=One-time issuer", Now() - kYear, Now() + 5 * kYear, true, name});
  // An ordinary CA with no name constraint. It is written to bundle.pem, which stands in for the
  // system's store.
  const SigningKey root =
      MintCertificate({"CN=Stand-in Root CA,O=Nowhere", Now() - kYear, Now() + 5 * kYear, true});
  std::ofstream(scratch / "bundle.pem") << fm::CertificatePem(root.certificate.get());
  std::ofstream(scratch / "issuer.pem") << fm::CertificatePem(issuer.certificate.get());
  // Signs a report with a fresh certificate issued by the given key. With an empty subject the
  // certificate carries an e-mail alternative name instead, so it has an identity that a
  // constraint on subject names does not cover.
  const auto mint = [&](const std::string& subject, const SigningKey& by, const char* file) {
    CertificateSpec spec{subject, Now() - kYear, Now() + kYear, false, "", &by};
    if (subject.empty()) spec.alt_name = "email:cold-room-3@example.com";
    Sign(MintCertificate(spec), Now() - 60, file);
  };
  // The root tries the trusted signer's exact name, the issuer's own name and a name below the
  // signer's; all three must be refused. "mail" is the control: its name is claimed by no trusted
  // certificate, so the root may vouch for it.
  mint(name, issuer, "genuine");
  mint(name, root, "public-name");
  mint(name + ",OU=One-time issuer", root, "public-issuer");
  mint(name + ",OU=Lab", root, "public-within");
  mint("", issuer, "nameless");
  mint("CN=Mail user,O=Anywhere", root, "mail");

  fs::create_directories(scratch / "data" / "frostmark" / "trusted");
  // The full path is kept because a certificate found in the trust folder is reported by that
  // path, while one given by --trust is reported as typed.
  const fs::path folder_copy = scratch / "data" / "frostmark" / "trusted" / "issuer.pem";
  fs::copy_file(scratch / "issuer.pem", folder_copy);
  // Every level is covered, from the data folder down to the file, so the result does not depend
  // on the umask. Under umask 002, for example, a folder made as 0775 becomes 0755.
  for (const char* made :
       {"data", "data/frostmark", "data/frostmark/trusted", "data/frostmark/trusted/issuer.pem"})
    fs::permissions(scratch / made, fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);

  constexpr const char* kClaim =
      "a trusted certificate has this subject, but the signature is made with another key";
  constexpr const char* kNameless =
      "the signer's certificate has no subject, and its issuer may issue only within names";
  // The four rows cross two choices: issuer named by --trust or found in the folder, and system
  // store on or off. The folder copy is present in all of them, yet a row with --trust must report
  // issuer.pem as the source.
  const struct {
    const char* options;
    std::string source;  // where the issuer is found
    bool system;
  } trusts[] = {
      {"--trust issuer.pem --system-trust", "issuer.pem", true},
      {"--system-trust", folder_copy.string(), true},
      {"--trust issuer.pem", "issuer.pem", false},
      {"", folder_copy.string(), false},
  };
  for (const auto& trust : trusts) {
    SCOPED_TRACE(trust.options);
    // An empty problem stands for "mail" without the system store: it is refused, and the only
    // demand on the reason is that it is not the name claim.
    const struct {
      const char* file;
      const char* state;
      std::string problem_or_source;  // the problem, or for a trusted one its source
    } cases[] = {
        {"genuine", "trusted", trust.source},
        {"public-name", "not trusted", kClaim},
        {"public-issuer", "not trusted", kClaim},
        {"public-within", "not trusted", kClaim},
        {"nameless", "not trusted", kNameless},
        {"mail", trust.system ? "trusted" : "not trusted",
         trust.system ? "the system's certificate store" : ""},
    };
    for (const auto& c : cases) {
      SCOPED_TRACE(c.file);
      const std::string file = std::string(c.file) + ".pdf";
      const CommandResult json =
          Cli("validate --json " + std::string(trust.options) + " " + file, "bundle.pem");
      // ASSERT stops the test here on failure, so output that may not be JSON does not reach the
      // parser.
      ASSERT_EQ(json.status, 0) << json.out << json.err;
      const auto signature = nlohmann::json::parse(json.out)["files"][0]["signature"];
      EXPECT_EQ(signature["state"], c.state) << json.out;
      // signature is const, and operator[] on a const json requires the key to exist, so the
      // anchor is read only for a trusted result and the problem only otherwise.
      if (signature["trusted"] == true)
        EXPECT_EQ(signature["anchor"]["source"], c.problem_or_source);
      else if (!c.problem_or_source.empty())
        EXPECT_EQ(signature["problem"], c.problem_or_source);
      else
        EXPECT_NE(signature["problem"], kClaim);
      EXPECT_EQ(Cli("validate --require-signature " + std::string(trust.options) + " " + file,
                    "bundle.pem")
                    .status,
                std::string(c.state) == "trusted" ? 0 : 5);
    }
  }
}

TEST_F(TrustCliTest, TrustIsRestrictedToWhatIsNamed) {
  const SigningKey root =
      MintCertificate({"CN=Stand-in Root CA,O=Nowhere", Now() - kYear, Now() + 5 * kYear, true});
  Sign(MintCertificate({"CN=Mail user,O=Anywhere", Now() - kYear, Now() + kYear, false, "", &root}),
       Now() - 60, "mail");
  std::ofstream(scratch / "bundle.pem") << fm::CertificatePem(root.certificate.get());
  const SigningKey cold = Legacy("CN=Cold room 3,O=Example Logistics");
  Sign(cold, Now() - 60, "cold");

  // A CA of the system's store trusts nothing unless asked for.
  EXPECT_EQ(Cli("validate --require-signature --trust cold.pem mail.pdf", "bundle.pem").status, 5);
  // This must run before the trust folder is filled below: it shows that neither the store nor an
  // empty folder grants trust by default.
  EXPECT_EQ(Cli("validate --require-signature mail.pdf", "bundle.pem").status, 5);
  const CommandResult asked =
      Cli("validate --require-signature --system-trust mail.pdf", "bundle.pem");
  EXPECT_EQ(asked.status, 0) << asked.out << asked.err;
  EXPECT_NE(asked.out.find("mail.pdf: Trusted through \"CN=Stand-in Root CA, O=Nowhere\" (the "
                           "system's certificate store)\n"),
            std::string::npos)
      << asked.out;

  // The trust folder counts without --trust; --trust names the only ones.
  fs::create_directories(scratch / "data" / "frostmark" / "trusted");
  fs::copy_file(scratch / "cold.pem", scratch / "data" / "frostmark" / "trusted" / "cold.pem");
  // As a careful user keeps it whatever the umask: nobody else may write there.
  for (const char* made :
       {"data", "data/frostmark", "data/frostmark/trusted", "data/frostmark/trusted/cold.pem"})
    fs::permissions(scratch / made, fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
  EXPECT_EQ(Cli("validate --require-signature cold.pdf").status, 0);
  // The file that has just passed through the folder now fails, because --trust names only the
  // root, which did not issue cold's certificate.
  EXPECT_EQ(Cli("validate --require-signature --trust bundle.pem cold.pdf").status, 5);
}

TEST_F(TrustCliTest, CertificatesAreJudgedNowAndWeakKeysNamed) {
  // In "expired" the report was signed two years ago, inside a validity that ran from three years
  // to one year ago. It is still refused, because validity is judged now and not at the claimed
  // signing time. "ahead" is the reverse: the certificate is valid, but the signing time is 30
  // days off.
  const struct {
    const char* name;
    CertificateSpec spec;
    std::time_t when;
    const char* problem;
  } cases[] = {
      {"expired",
       {"CN=Old,O=Example", Now() - 3 * kYear, Now() - kYear},
       Now() - 2 * kYear,
       "a certificate of the signer has expired (judged at a trusted timestamp's time, or else "
       "now)"},
      {"future",
       {"CN=Early,O=Example", Now() + kYear, Now() + 2 * kYear},
       Now() - 60,
       "a certificate of the signer is not yet valid (judged at a trusted timestamp's time, or "
       "else now)"},
      {"ahead",
       {"CN=Ahead,O=Example", Now() - kYear, Now() + kYear},
       Now() + 30 * 86400,
       "the signing time is in the future"},
      {"weak",
       {"CN=Weak,O=Example", Now() - kYear, Now() + kYear, false, "", nullptr, "RSA-1024"},
       Now() - 60,
       "the signer's key is weak (RSA 1024 bits; at least RSA 2048 bits or P-256 is needed)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Sign(MintCertificate(c.spec), c.when, c.name);
    const std::string name = c.name;
    // Each certificate is itself named by --trust, so a missing anchor cannot be the reason for
    // the refusal and the specific problem has to show.
    const CommandResult json = Cli("validate --json --trust " + name + ".pem " + name + ".pdf");
    EXPECT_EQ(json.status, 0);
    const auto signature = nlohmann::json::parse(json.out)["files"][0]["signature"];
    EXPECT_EQ(signature["state"], "not trusted");
    EXPECT_EQ(signature["problem"], c.problem);
    EXPECT_EQ(Cli("validate --require-signature --trust " + name + ".pem " + name + ".pdf").status,
              5);
  }
}

TEST_F(TrustCliTest, ALookalikeSubjectCannotImitateTheTrustedLine) {
  // U+201A for commas, em spaces for spaces, a right-to-left override.
  const std::string lookalike =
      "CN=Cold room 3\xE2\x80\x9A\xE2\x80\x83O=Example (trusted)\xE2\x80\x9A\xE2\x80\x83"
      "Signature trusted\xE2\x80\xAE";
  // The lookalike characters are not separators, so the whole text stays inside one CN instead of
  // splitting into further name parts.
  Sign(MintCertificate({lookalike, Now() - kYear, Now() + kYear}), Now() - 60, "lookalike");
  const CommandResult shown = Cli("validate lookalike.pdf");
  EXPECT_EQ(shown.status, 0);
  EXPECT_EQ(shown.out.find("lookalike.pdf: Validation successfull!\nlookalike.pdf: Signature NOT "
                           "trusted: "),
            0u)
      << shown.out;
  EXPECT_NE(shown.out.find("lookalike.pdf: Signer: \"CN=Cold room 3\\u201A\\u2003O=Example "
                           "(trusted)\\u201A\\u2003Signature trusted\\u202E\"\n"),
            std::string::npos)
      << shown.out;
  // U+201A, U+2003 and U+202E all begin with the bytes E2 80 in UTF-8, so this one search shows
  // that none was printed raw.
  EXPECT_EQ(shown.out.find("\xE2\x80"), std::string::npos) << shown.out;

  const CommandResult json = Cli("validate --json lookalike.pdf");
  EXPECT_EQ(json.out.find("\xE2\x80"), std::string::npos) << json.out;
  EXPECT_NE(json.out.find("\\u201A\\u2003"), std::string::npos) << json.out;
  const auto signature = nlohmann::json::parse(json.out)["files"][0]["signature"];
  EXPECT_EQ(signature["state"], "not trusted");
  // The subject as OpenSSL prints it: the name's own text, unchanged.
  EXPECT_NE(signature["subject"].get<std::string>().find("Cold room 3\xE2\x80\x9A\xE2\x80\x83O="),
            std::string::npos);

  // A long subject is cut.
  Sign(MintCertificate(
           {"CN=Long,description=" + std::string(300, 'x'), Now() - kYear, Now() + kYear}),
       Now() - 60, "long");
  // "CN=Long, description=" is 21 characters, and 21 + 179 = 200, so the cut falls after 200 of
  // the subject's 321 characters. The ellipsis stands outside the closing quote, where it cannot
  // be taken for part of the name.
  const std::string out = Cli("validate long.pdf").out;
  EXPECT_NE(out.find("long.pdf: Signer: \"CN=Long, description=" + std::string(179, 'x') +
                     "\"\xE2\x80\xA6\n"),
            std::string::npos)
      << out;
}

}  // namespace
