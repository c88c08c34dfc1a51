// frostmark-cli signing: setting up, showing, exporting, importing and removing
// the signing identity, and the identity's file as it lies on disk.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <sstream>

#include "cli/CommandSigning.h"
#include "cli/ExitStatus.h"
#include "sign/SigningIdentity.h"
#include "support/RunCommand.h"
#include "support/ScratchDir.h"

namespace fm::cli {
namespace {

namespace fs = std::filesystem;

class SigningCommandTest : public ::testing::Test {
 protected:
  int Run(SigningOptions options) {
    out.str("");
    err.str("");
    return RunSigning(options, context, out, err);
  }
  static SigningOptions Action(SigningAction action) {
    SigningOptions options;
    options.action = action;
    return options;
  }
  SigningOptions Create(const std::string& subject) {
    SigningOptions options = Action(SigningAction::kCreate);
    options.subject = subject;
    return options;
  }
  static unsigned Mode(const fs::path& path) {
    struct stat st {};
    ::stat(path.c_str(), &st);
    return st.st_mode & 07777;
  }

  test::ScratchDir scratch;
  SigningContext context{scratch / "data" / "frostmark" / "signing", 1797000000, {}};
  std::ostringstream out;
  std::ostringstream err;
};

TEST_F(SigningCommandTest, CreateShowExportRemove) {
  EXPECT_EQ(Run(Action(SigningAction::kShow)), kExitUsage);
  EXPECT_NE(err.str().find("no signing identity is set up"), std::string::npos);
  EXPECT_EQ(Run(Action(SigningAction::kExportCertificate)), kExitUsage);
  for (const char* bad : {"", "CN", "=x", "XX=y", "CN=a,,O=b"}) {
    EXPECT_EQ(Run(Create(bad)), kExitUsage) << bad;
    EXPECT_FALSE(fs::exists(SigningIdentityFile(context.folder))) << bad;
  }

  SigningOptions create = Create("CN=Cold room 3,O=Example\\, Ltd");
  create.days = 10;
  ASSERT_EQ(Run(create), kExitOk) << err.str();
  EXPECT_NE(out.str().find("Subject: CN=Cold room 3, O=\"Example, Ltd\"\n"), std::string::npos)
      << out.str();
  EXPECT_NE(out.str().find("Valid until: 2026-12-21 14:40:00 UTC\n"), std::string::npos);
  EXPECT_EQ(Mode(context.folder), 0700u);
  EXPECT_EQ(Mode(SigningIdentityFile(context.folder)), 0600u);
  // Never replaced by accident: the old key would be lost.
  EXPECT_EQ(Run(Create("CN=Other")), kExitNotWritten);
  EXPECT_NE(err.str().find("already set up"), std::string::npos);

  ASSERT_EQ(Run(Action(SigningAction::kShow)), kExitOk);
  const std::string shown = out.str();
  ASSERT_EQ(Run(Action(SigningAction::kExportCertificate)), kExitOk);
  const std::string exported = out.str();
  const std::string pem = scratch.Write("cert.pem", {exported.begin(), exported.end()});
  const auto x509 = test::RunCommand("openssl x509 -in " + pem + " -noout -fingerprint -sha256");
  ASSERT_EQ(x509.status, 0);
  const std::string fingerprint = x509.out.substr(x509.out.find('=') + 1, 95);
  EXPECT_NE(shown.find("SHA-256 fingerprint: " + fingerprint + "\n"), std::string::npos)
      << shown << x509.out;

  // Expired: shown as such, and never used for a report.
  context.now += 11 * 86400;
  EXPECT_EQ(Run(Action(SigningAction::kShow)), kExitOk);
  EXPECT_NE(out.str().find("(the signing certificate expired on 2026-12-21 14:40:00 UTC)"),
            std::string::npos)
      << out.str();
  EXPECT_THROW(LoadSigningKey(context.folder, context.now), SigningError);

  EXPECT_EQ(Run(Action(SigningAction::kRemove)), kExitOk);
  EXPECT_FALSE(fs::exists(SigningIdentityFile(context.folder)));
  EXPECT_FALSE(LoadSigningKey(context.folder, context.now));
  EXPECT_EQ(Run(Action(SigningAction::kRemove)), kExitOk);
  EXPECT_EQ(out.str(), "no signing identity was set up\n");
}

TEST_F(SigningCommandTest, ABrokenIdentityIsAnErrorNeverNoIdentity) {
  fs::create_directories(context.folder);
  std::ofstream(SigningIdentityFile(context.folder)) << "-----BEGIN PRIVATE KEY-----\nxx\n";
  EXPECT_THROW(LoadSigningKey(context.folder, context.now), SigningError);
  EXPECT_EQ(Run(Action(SigningAction::kShow)), kExitSoftware);
  EXPECT_NE(err.str().find("is broken"), std::string::npos) << err.str();
  EXPECT_EQ(Run(Create("CN=x")), kExitSoftware);
  EXPECT_EQ(Run(Action(SigningAction::kRemove)), kExitOk);
  EXPECT_EQ(Run(Create("CN=x")), kExitOk);

  // A key that is not the certificate's.
  const SigningKey a = CreateSelfSignedKey("CN=a", 5, SigningKeyKind::kEcdsaP256, context.now);
  const SigningKey b = CreateSelfSignedKey("CN=b", 5, SigningKeyKind::kEcdsaP256, context.now);
  SigningKey mixed;
  mixed.key.reset(EVP_PKEY_dup(a.key.get()));
  mixed.certificate.reset(X509_dup(b.certificate.get()));
  StoreSigningKey(mixed, context.folder);
  EXPECT_THROW(LoadSigningKey(context.folder, context.now), SigningError);
}

TEST_F(SigningCommandTest, ImportAPkcs12) {
  const std::string dir = scratch.path().string();
  ASSERT_EQ(test::RunCommand("cd " + dir +
                             " && openssl req -x509 -newkey rsa:3072 -nodes -keyout k.pem -out "
                             "c.pem -days 30 -subj '/CN=Depot 4/O=Example Org' 2>/dev/null"
                             " && openssl pkcs12 -export -inkey k.pem -in c.pem -out id.p12 "
                             "-passout pass:s3cret")
                .status,
            0);
  std::ofstream(scratch / "right") << "s3cret\n";
  std::ofstream(scratch / "wrong") << "secret\n";
  SigningOptions import = Action(SigningAction::kImport);
  import.file = dir + "/id.p12";

  // No terminal and no passphrase file; a wrong passphrase; not a PKCS#12.
  EXPECT_EQ(Run(import), kExitUsage);
  EXPECT_NE(err.str().find("--passphrase-file"), std::string::npos);
  import.passphrase_file = dir + "/wrong";
  EXPECT_EQ(Run(import), kExitUsage);
  EXPECT_NE(err.str().find("wrong passphrase"), std::string::npos) << err.str();
  SigningOptions not_p12 = import;
  not_p12.file = dir + "/c.pem";
  EXPECT_EQ(Run(not_p12), kExitUsage);
  EXPECT_FALSE(fs::exists(SigningIdentityFile(context.folder)));

  // From the terminal, then from the file.
  context.ask_passphrase = [](const std::string&) { return std::optional<std::string>("s3cret"); };
  import.passphrase_file.reset();
  ASSERT_EQ(Run(import), kExitOk) << err.str();
  EXPECT_NE(out.str().find("Subject: CN=Depot 4, O=Example Org"), std::string::npos);
  ASSERT_TRUE(LoadSigningKey(context.folder, std::time(nullptr)));
  EXPECT_EQ(Run(Action(SigningAction::kRemove)), kExitOk);
  context.ask_passphrase = {};
  import.passphrase_file = dir + "/right";
  EXPECT_EQ(Run(import), kExitOk) << err.str();
}

}  // namespace
}  // namespace fm::cli
