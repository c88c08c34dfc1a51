// frostmark-cli signing: setting up, showing, exporting, importing and removing
// the signing identity, and the identity's file as it lies on disk.
#include <gtest/gtest.h>
#include <openssl/pkcs12.h>
#include <openssl/x509v3.h>
#include <sys/stat.h>

#include <fstream>
#include <sstream>

#include "cli/CommandSigning.h"
#include "cli/ExitStatus.h"
#include "identity/SigningIdentity.h"
#include "platform/DataFolders.h"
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
  // The first fingerprint on the screen is the exported file's, and says so.
  const std::size_t first_line = shown.find('\n');
  EXPECT_EQ(shown.substr(first_line + 1, shown.find('\n', first_line + 1) - first_line),
            "SHA-256 fingerprint to compare: " + fingerprint + "\n")
      << shown << x509.out;
  EXPECT_EQ(shown.find("fingerprint"), shown.find("SHA-256 fingerprint to compare: ") + 8) << shown;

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
  MakePrivateFolder(context.folder);  // as the program keeps it, whatever the umask
  std::ofstream(SigningIdentityFile(context.folder)) << "-----BEGIN PRIVATE KEY-----\nxx\n";
  fs::permissions(SigningIdentityFile(context.folder),
                  fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_THROW(LoadSigningKey(context.folder, context.now), SigningError);
  EXPECT_EQ(Run(Action(SigningAction::kShow)), kExitNotWritten);
  EXPECT_NE(err.str().find("is broken"), std::string::npos) << err.str();
  EXPECT_EQ(Run(Create("CN=x")), kExitNotWritten);
  EXPECT_EQ(Run(Action(SigningAction::kRemove)), kExitOk);
  EXPECT_EQ(Run(Create("CN=x")), kExitOk);

  // A key that is not the certificate's.
  const SigningKey a = CreateSelfSignedKey("CN=a", 5, SigningKeyKind::kEcdsaP256, context.now);
  const SigningKey b = CreateSelfSignedKey("CN=b", 5, SigningKeyKind::kEcdsaP256, context.now);
  SigningKey mixed;
  mixed.key.reset(EVP_PKEY_dup(a.key.get()));
  mixed.certificate.reset(X509_dup(b.certificate.get()));
  EXPECT_TRUE(RemoveSigningKey(context.folder));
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
  // A passphrase file others can read is refused, saying how to fix it.
  SigningOptions open_file = Action(SigningAction::kImport);
  open_file.file = dir + "/id.p12";
  open_file.passphrase_file = dir + "/right";
  EXPECT_EQ(Run(open_file), kExitUsage);
  EXPECT_NE(err.str().find("can be read by other users: run chmod go-rwx '" + dir + "/right'"),
            std::string::npos)
      << err.str();
  for (const char* name : {"right", "wrong"})
    fs::permissions(scratch / name, fs::perms::owner_read | fs::perms::owner_write);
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

// What an auditor trusts vouches for this signer alone: the identity's
// certificate is no authority, and its issuer may name only this subject.
TEST_F(SigningCommandTest, CreateMakesASignerAndItsOneTimeIssuer) {
  ASSERT_EQ(Run(Create("CN=Cold room 3,O=Example")), kExitOk) << err.str();
  const auto identity = LoadSigningKey(context.folder, context.now);
  ASSERT_TRUE(identity);
  ASSERT_EQ(identity->chain.size(), 1u);
  X509* cert = identity->certificate.get();
  X509* issuer = identity->chain[0].get();
  EXPECT_EQ(X509_check_ca(cert), 0);
  EXPECT_FALSE(CanIssueForOthers(*identity));
  EXPECT_EQ(CertificateToTrust(*identity), issuer);
  EXPECT_EQ(X509_get_pathlen(issuer), 0);
  EXPECT_EQ(X509_get_key_usage(cert),
            static_cast<uint32_t>(KU_DIGITAL_SIGNATURE | KU_NON_REPUDIATION));
  EXPECT_NE(CertificateSubject(issuer), CertificateSubject(cert));
  EXPECT_NE(out.str().find("For auditors to trust (signing export-certificate): CN=Cold room 3, "
                           "O=Example, OU=One-time issuer\nSHA-256 fingerprint to compare: " +
                           CertificateFingerprint(issuer) + "\n"),
            std::string::npos)
      << out.str();
  EXPECT_NE(out.str().find("Signing certificate's SHA-256 fingerprint: " +
                           CertificateFingerprint(cert) + "\n"),
            std::string::npos)
      << out.str();
  EXPECT_EQ(out.str().find("Note:"), std::string::npos);

  // The chain holds with the issuer as the only anchor, at a time it is valid.
  X509StorePtr store(X509_STORE_new());
  X509_STORE_add_cert(store.get(), issuer);
  X509StoreCtxPtr ctx(X509_STORE_CTX_new());
  X509_STORE_CTX_init(ctx.get(), store.get(), cert, nullptr);
  X509_STORE_CTX_set_time(ctx.get(), 0, context.now + 60);
  X509_STORE_CTX_set_purpose(ctx.get(), X509_PURPOSE_SMIME_SIGN);
  EXPECT_EQ(X509_verify_cert(ctx.get()), 1)
      << X509_verify_cert_error_string(X509_STORE_CTX_get_error(ctx.get()));

  EXPECT_EQ(Run(Action(SigningAction::kExportCertificate)), kExitOk);
  EXPECT_EQ(out.str(), CertificatePem(issuer));

  // An identity as earlier versions made it is still used, and show says what
  // trusting it means.
  EXPECT_EQ(Run(Action(SigningAction::kRemove)), kExitOk);
  StoreSigningKey(CreateSelfSignedKey("CN=Old", 30, SigningKeyKind::kEcdsaP256, context.now),
                  context.folder);
  EXPECT_EQ(Run(Action(SigningAction::kShow)), kExitOk);
  EXPECT_NE(out.str().find("Note: this certificate can issue certificates for other names"),
            std::string::npos)
      << out.str();
  EXPECT_EQ(out.str().find("Issuer"), std::string::npos);
}

void FreeStack(STACK_OF(X509) * stack) { sk_X509_free(stack); }

std::vector<unsigned char> Pkcs12Of(const SigningKey& signer, const char* passphrase,
                                    long mac_iterations = 2048) {
  OpenSslPtr<STACK_OF(X509), FreeStack> chain(sk_X509_new_null());
  for (const auto& cert : signer.chain) sk_X509_push(chain.get(), cert.get());
  OpenSslPtr<PKCS12, PKCS12_free> p12(PKCS12_create(passphrase, "id", signer.key.get(),
                                                    signer.certificate.get(), chain.get(), 0, 0,
                                                    2048, 2048, 0));
  EXPECT_TRUE(p12);
  if (mac_iterations != 2048) {
    // Only the count changes (the MAC no longer matches): the check must come
    // before anything runs it.
    const ASN1_INTEGER* iterations = nullptr;
    PKCS12_get0_mac(nullptr, nullptr, nullptr, &iterations, p12.get());
    ASN1_INTEGER_set(const_cast<ASN1_INTEGER*>(iterations), mac_iterations);
  }
  unsigned char* der = nullptr;
  const int size = i2d_PKCS12(p12.get(), &der);
  std::vector<unsigned char> bytes(der, der + size);
  OPENSSL_free(der);
  return bytes;
}

TEST_F(SigningCommandTest, ImportTakesAChainAndRefusesKeysItCannotStandBehind) {
  // A PKCS#12 with the one-time issuer: both come in, and the issuer is what
  // export gives.
  const SigningKey made =
      CreateSigningIdentity("CN=Depot 4,O=Example", 30, SigningKeyKind::kEcdsaP256, context.now);
  const SigningKey imported = ReadPkcs12(Pkcs12Of(made, "pw"), "pw");
  ASSERT_EQ(imported.chain.size(), 1u);
  EXPECT_EQ(X509_cmp(CertificateToTrust(imported), made.chain[0].get()), 0);

  // An absurd iteration count is refused at once, before any is run.
  try {
    ReadPkcs12(Pkcs12Of(made, "pw", 2147483647), "pw");
    ADD_FAILURE() << "an absurd iteration count was accepted";
  } catch (const SigningError& e) {
    EXPECT_NE(std::string(e.what()).find("asks for 2147483647 iterations"), std::string::npos)
        << e.what();
  }

  // Keys too weak, or of a kind reports cannot be signed with.
  const std::string dir = scratch.path().string();
  const struct {
    const char* key;
    const char* refusal;
  } cases[] = {{"rsa:1024", "a weak key (RSA 1024 bits): at least RSA-2048 or P-256 is needed"},
               {"ed25519", "a key that reports cannot be signed with (ED25519"},
               // Signs, but no PDF reader verifies it.
               {"ec -pkeyopt ec_paramgen_curve:secp256k1",
                "a key that reports cannot be signed with (EC secp256k1): use an RSA key or an "
                "ECDSA key on P-256, P-384 or P-521"},
               {"ec -pkeyopt ec_paramgen_curve:P-224",
                "a weak key (EC 224 bits): at least RSA-2048 or P-256 is needed"},
               // Signs, but every report it signed would be broken.
               {"RSA-PSS -pkeyopt rsa_keygen_bits:2048",
                "a key that reports cannot be signed with (RSA-PSS"}};
  for (const auto& c : cases) {
    ASSERT_EQ(test::RunCommand("cd " + dir + " && openssl req -x509 -newkey " + c.key +
                               " -nodes -keyout k.pem -out c.pem -days 30 -subj /CN=Weak "
                               "2>/dev/null && openssl pkcs12 -export -inkey k.pem -in c.pem "
                               "-out weak.p12 -passout pass:pw")
                  .status,
              0)
        << c.key;
    std::ifstream in(scratch / "weak.p12", std::ios::binary);
    const std::vector<unsigned char> bytes{std::istreambuf_iterator<char>(in), {}};
    try {
      ReadPkcs12(bytes, "pw");
      ADD_FAILURE() << c.key << " was imported";
    } catch (const SigningError& e) {
      EXPECT_NE(std::string(e.what()).find(c.refusal), std::string::npos) << e.what();
    }
  }
}

}  // namespace
}  // namespace fm::cli
