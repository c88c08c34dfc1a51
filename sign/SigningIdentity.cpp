// Making, importing, storing and loading the signing identity.
#include "sign/SigningIdentity.h"

#include <openssl/bn.h>
#include <openssl/pem.h>
#include <openssl/pkcs12.h>
#include <openssl/x509v3.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "platform/LocaleClock.h"

namespace fm {
namespace {

// Turns a failed OpenSSL step into a SigningError that names the step first and then the text
// TakeOpenSslError gives. Callers join several calls with && inside one ok, so the first failing
// call stops the rest and one message covers the whole group.
void Check(bool ok, const std::string& step) {
  if (!ok) throw SigningError(step + ": " + TakeOpenSslError());
}

// Both kinds take the same path: keygen_init comes first because the group or key size can only be
// set on a context already prepared for key generation. The 3072 bits apply to RSA alone, the
// P-256 group to EC alone.
EvpPkeyPtr GenerateKey(SigningKeyKind kind) {
  const bool ec = kind == SigningKeyKind::kEcdsaP256;
  OpenSslPtr<EVP_PKEY_CTX, EVP_PKEY_CTX_free> ctx(
      EVP_PKEY_CTX_new_from_name(nullptr, ec ? "EC" : "RSA", nullptr));
  Check(ctx && EVP_PKEY_keygen_init(ctx.get()) == 1 &&
            (ec ? EVP_PKEY_CTX_set_group_name(ctx.get(), "P-256")
                : EVP_PKEY_CTX_set_rsa_keygen_bits(ctx.get(), 3072)) == 1,
        "cannot make a key");
  EVP_PKEY* key = nullptr;
  Check(EVP_PKEY_generate(ctx.get(), &key) == 1, "cannot make a key");
  // EVP_PKEY_generate hands over a new reference, and wrapping it here makes the caller its sole
  // owner.
  return EvpPkeyPtr(key);
}

// "CN=Cold room 3,O=Example\, Ltd" into a name, in the order written.
OpenSslPtr<X509_NAME, X509_NAME_free> ParseSubject(std::string_view subject) {
  OpenSslPtr<X509_NAME, X509_NAME_free> name(X509_NAME_new());
  std::string part;
  std::vector<std::string> parts;
  // Splits at unescaped commas only. The example above gives two parts, "CN=Cold room 3" and
  // "O=Example, Ltd": the backslash is dropped and the comma after it is taken as plain text. A
  // backslash that is the last character has nothing to escape and stays in the part.
  for (std::size_t i = 0; i < subject.size(); ++i) {
    if (subject[i] == '\\' && i + 1 < subject.size()) {
      part += subject[++i];
    } else if (subject[i] == ',') {
      parts.push_back(std::move(part));
      // A moved-from string has an unspecified value, so it is cleared before the next part is
      // gathered.
      part.clear();
    } else {
      part += subject[i];
    }
  }
  // The last part has no comma after it. An empty subject or a trailing comma leaves an empty part
  // here, which the loop below refuses.
  parts.push_back(std::move(part));
  for (auto& p : parts) {
    // Only the first "=" divides field from value, so a value may hold further ones. Spaces around
    // both are trimmed, and a part without "=" ends up with an empty field and is refused.
    const std::size_t eq = p.find('=');
    auto trim = [](std::string s) {
      const auto b = s.find_first_not_of(' ');
      const auto e = s.find_last_not_of(' ');
      return b == std::string::npos ? std::string() : s.substr(b, e - b + 1);
    };
    const std::string field = eq == std::string::npos ? std::string() : trim(p.substr(0, eq));
    const std::string value = eq == std::string::npos ? std::string() : trim(p.substr(eq + 1));
    if (field.empty() || value.empty() ||
        X509_NAME_add_entry_by_txt(name.get(), field.c_str(), MBSTRING_UTF8,
                                   reinterpret_cast<const unsigned char*>(value.c_str()), -1, -1,
                                   0) != 1)
      throw SigningError("not a subject of the form \"CN=…,O=…\": \"" + std::string(subject) +
                         "\"");
  }
  if (X509_NAME_entry_count(name.get()) == 0) throw SigningError("the subject is empty");
  return name;
}

// X509_add_ext stores a copy, so ext is still freed here; -1 appends, which keeps the extensions
// in the order of the calls.
void AddExtension(X509* cert, X509V3_CTX* ctx, int nid, const char* value) {
  OpenSslPtr<X509_EXTENSION, X509_EXTENSION_free> ext(
      X509V3_EXT_conf_nid(nullptr, ctx, nid, value));
  Check(ext && X509_add_ext(cert, ext.get(), -1) == 1, "cannot make the certificate");
}

// As UTC is shown everywhere (UtcText): the seconds from 1970 to time.
std::string TimeText(const ASN1_TIME* time) {
  OpenSslPtr<ASN1_TIME, ASN1_TIME_free> epoch(ASN1_TIME_set(nullptr, 0));
  int days = 0;
  int seconds = 0;
  if (time == nullptr || !epoch || ASN1_TIME_diff(&days, &seconds, epoch.get(), time) != 1)
    return "unknown";
  // The days are widened before multiplying: 86400 times anything above 24855 days, a date in
  // 2038, would overflow a 32-bit int. One day and 3600 seconds give 90000.
  return UtcText(std::int64_t{days} * 86400 + seconds);
}

// Takes the writer as a function over const void* so that keys and certificates share one path;
// WriteKey and WriteCert below adapt the typed OpenSSL calls to it.
std::string Pem(int (*write)(BIO*, const void*), const void* object) {
  BioPtr out(BIO_new(BIO_s_mem()));
  Check(out && write(out.get(), object) == 1, "cannot write PEM");
  char* data = nullptr;
  const long size = BIO_get_mem_data(out.get(), &data);
  // The data still belongs to the memory BIO, so it is copied into the string before out is freed.
  return std::string(data, static_cast<std::size_t>(size));
}

// No cipher and no passphrase are given, so the key is written unencrypted. Keeping it private is
// left to the permissions StoreSigningKey sets.
int WriteKey(BIO* out, const void* key) {
  return PEM_write_bio_PrivateKey(out, static_cast<const EVP_PKEY*>(key), nullptr, nullptr, 0,
                                  nullptr, nullptr);
}
int WriteCert(BIO* out, const void* cert) {
  return PEM_write_bio_X509(out, static_cast<const X509*>(cert));
}

}  // namespace

SigningKey CreateSelfSignedKey(std::string_view subject, int days, SigningKeyKind kind,
                               std::time_t now) {
  if (days < 1 || days > 36500) throw SigningError("--days must be between 1 and 36500");
  auto name = ParseSubject(subject);
  SigningKey signer;
  signer.key = GenerateKey(kind);
  signer.certificate.reset(X509_new());
  X509* cert = signer.certificate.get();
  OpenSslPtr<BIGNUM, BN_free> serial(BN_new());
  // At most 127 random bits keep the serial non-negative and within 16 bytes of DER, with no need
  // for a leading zero byte.
  Check(serial && BN_rand(serial.get(), 127, BN_RAND_TOP_ANY, BN_RAND_BOTTOM_ANY) == 1 &&
            BN_to_ASN1_INTEGER(serial.get(), X509_get_serialNumber(cert)) != nullptr,
        "cannot make the certificate");
  // Extensions need a version 3 certificate. Subject and issuer are the same name because the
  // certificate is self-signed, and both dates count from the same now, so the validity is exactly
  // days long.
  Check(X509_set_version(cert, X509_VERSION_3) == 1 &&
            X509_set_subject_name(cert, name.get()) == 1 &&
            X509_set_issuer_name(cert, name.get()) == 1 &&
            X509_time_adj_ex(X509_getm_notBefore(cert), 0, 0, &now) != nullptr &&
            X509_time_adj_ex(X509_getm_notAfter(cert), days, 0, &now) != nullptr &&
            X509_set_pubkey(cert, signer.key.get()) == 1,
        "cannot make the certificate");
  X509V3_CTX ctx;
  X509V3_set_ctx_nodb(&ctx);
  // The certificate is given as both issuer and subject. The "hash" key identifier below is
  // computed from its public key, so X509_set_pubkey must have run before.
  X509V3_set_ctx(&ctx, cert, cert, nullptr, nullptr, 0);
  // Self-signed, the certificate is its own root: readers that trust it as an
  // anchor (NSS, OpenSSL) want it marked as one.
  AddExtension(cert, &ctx, NID_basic_constraints, "critical,CA:TRUE,pathlen:0");
  AddExtension(cert, &ctx, NID_key_usage, "critical,digitalSignature,nonRepudiation,keyCertSign");
  AddExtension(cert, &ctx, NID_subject_key_identifier, "hash");
  // Signing comes last: the signature covers the names, dates, key and extensions, and a later
  // change to any of them would invalidate it. X509_sign returns the signature's size, hence the
  // test for more than 0.
  Check(X509_sign(cert, signer.key.get(), EVP_sha256()) > 0, "cannot sign the certificate");
  return signer;
}

SigningKey ReadPkcs12(const std::vector<unsigned char>& bytes, const std::string& passphrase) {
  const unsigned char* p = bytes.data();
  OpenSslPtr<PKCS12, PKCS12_free> p12(d2i_PKCS12(nullptr, &p, static_cast<long>(bytes.size())));
  if (!p12) throw SigningError("not a PKCS#12 file: " + TakeOpenSslError());
  // The MAC is checked before parsing so that a wrong passphrase gets its own message instead of a
  // general parse failure.
  if (PKCS12_verify_mac(p12.get(), passphrase.c_str(), -1) != 1)
    throw SigningError("wrong passphrase for the PKCS#12 file");
  EVP_PKEY* key = nullptr;
  X509* cert = nullptr;
  STACK_OF(X509)* ca = nullptr;
  Check(PKCS12_parse(p12.get(), passphrase.c_str(), &key, &cert, &ca) == 1,
        "cannot read the PKCS#12 file");
  SigningKey signer;
  // Key and certificate go to their owners before the checks below, so a throw there frees them.
  signer.key.reset(key);
  signer.certificate.reset(cert);
  for (int i = 0; ca != nullptr && i < sk_X509_num(ca); ++i)
    signer.chain.emplace_back(sk_X509_value(ca, i));
  // Frees only the stack itself; its certificates now belong to signer.chain.
  sk_X509_free(ca);
  if (!signer.key || !signer.certificate)
    throw SigningError("the PKCS#12 file holds no key with its certificate");
  if (X509_check_private_key(signer.certificate.get(), signer.key.get()) != 1)
    throw SigningError("the PKCS#12 file's key does not belong to its certificate");
  return signer;
}

std::filesystem::path SigningFolder() {
#ifdef _WIN32
  if (const char* appdata = std::getenv("APPDATA"); appdata != nullptr && *appdata != '\0')
    return std::filesystem::path(appdata) / "frostmark" / "signing";
#else
  // A relative XDG_DATA_HOME is passed over and HOME is tried next, so the folder never depends on
  // the current directory.
  if (const char* data = std::getenv("XDG_DATA_HOME"); data != nullptr && *data == '/')
    return std::filesystem::path(data) / "frostmark" / "signing";
  if (const char* home = std::getenv("HOME"); home != nullptr && *home == '/')
    return std::filesystem::path(home) / ".local" / "share" / "frostmark" / "signing";
#endif
  return {};
}

std::filesystem::path SigningIdentityFile(const std::filesystem::path& folder) {
  return folder / "identity.pem";
}

void StoreSigningKey(const SigningKey& signer, const std::filesystem::path& folder) {
  namespace fs = std::filesystem;
  if (folder.empty()) throw SigningError("no data folder: HOME is not set");
  std::error_code error;
  fs::create_directories(folder, error);
  // The folder first: once it is the user's alone, nothing written in it is
  // ever readable by others, not even for a moment.
  fs::permissions(folder, fs::perms::owner_all, error);
  if (error) throw SigningError("cannot make " + folder.string() + ": " + error.message());

  // The signer's certificate must come before the chain, since ReadSigningKey takes the first
  // certificate in the file as the signer's and the rest as its chain.
  std::string text = Pem(WriteKey, signer.key.get()) + Pem(WriteCert, signer.certificate.get());
  for (const auto& cert : signer.chain) text += Pem(WriteCert, cert.get());
  const fs::path file = SigningIdentityFile(folder);
  // The text goes to a second file in the same folder and is renamed over the identity only when
  // complete, so a failed write leaves the earlier identity as it was.
  const fs::path temporary = folder / "identity.pem.new";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    fs::permissions(temporary, fs::perms::owner_read | fs::perms::owner_write, error);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    // Closing flushes the buffer, so a late write failure, such as a full disk, shows in the
    // stream's state tested next.
    out.close();
    if (!out || error) {
      fs::remove(temporary, error);
      throw SigningError("cannot write " + temporary.string());
    }
  }
  fs::rename(temporary, file, error);
  if (error) throw SigningError("cannot write " + file.string() + ": " + error.message());
}

std::optional<SigningKey> ReadSigningKey(const std::filesystem::path& folder) {
  namespace fs = std::filesystem;
  const fs::path file = SigningIdentityFile(folder);
  std::error_code error;
  // Without the empty test, the file would be looked for as identity.pem in the current directory.
  if (folder.empty() || !fs::exists(file, error)) {
    // A missing file means no identity, but any other error, such as a folder that may not be
    // searched, must throw rather than pass for "none configured".
    if (error && error != std::errc::no_such_file_or_directory)
      throw SigningError("cannot read the signing identity " + file.string() + ": " +
                         error.message());
    return std::nullopt;
  }
  std::ifstream in(file, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  if (!in) throw SigningError("cannot read the signing identity " + file.string());
  const std::string pem = text.str();

  // The BIO reads pem in place without copying it, so pem has to outlive both BIOs.
  BioPtr bio(BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size())));
  SigningKey signer;
  signer.key.reset(PEM_read_bio_PrivateKey(bio.get(), nullptr, nullptr, nullptr));
  // Starts again from the top, because the search for the key skips and consumes any other PEM
  // blocks before it. The chain loop then goes on in this same BIO, just after the first
  // certificate.
  bio.reset(BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size())));
  signer.certificate.reset(PEM_read_bio_X509(bio.get(), nullptr, nullptr, nullptr));
  while (X509* cert = PEM_read_bio_X509(bio.get(), nullptr, nullptr, nullptr))
    signer.chain.emplace_back(cert);
  TakeOpenSslError();  // the end of the PEM text queues an error
  const std::string where = "the signing identity " + file.string();
  if (!signer.key || !signer.certificate) throw SigningError(where + " is broken");
  if (X509_check_private_key(signer.certificate.get(), signer.key.get()) != 1)
    throw SigningError(where + " is broken: its key does not belong to its certificate");
  return signer;
}

void CheckSigningKeyValid(const SigningKey& signer, std::time_t now) {
  const X509* cert = signer.certificate.get();
  // X509_cmp_time gives -1 for an equal time as well, so the certificate is usable from the very
  // second its validity starts.
  if (X509_cmp_time(X509_get0_notBefore(cert), &now) > 0)
    throw SigningError("the signing certificate is not valid before " + CertificateNotBefore(cert));
  if (X509_cmp_time(X509_get0_notAfter(cert), &now) < 0)
    throw SigningError("the signing certificate expired on " + CertificateNotAfter(cert));
}

std::optional<SigningKey> LoadSigningKey(const std::filesystem::path& folder, std::time_t now) {
  auto signer = ReadSigningKey(folder);
  // An absent identity is passed on as nothing, without a validity check; an expired one throws.
  if (signer) CheckSigningKeyValid(*signer, now);
  return signer;
}

bool RemoveSigningKey(const std::filesystem::path& folder) {
  if (folder.empty()) return false;
  std::error_code error;
  // The remove call reports a file that was not there as false with no error, so only a real
  // failure reaches the throw.
  const bool removed = std::filesystem::remove(SigningIdentityFile(folder), error);
  if (error) throw SigningError("cannot remove the signing identity: " + error.message());
  return removed;
}

std::string CertificatePem(const X509* cert) { return Pem(WriteCert, cert); }

std::string CertificateNotBefore(const X509* cert) { return TimeText(X509_get0_notBefore(cert)); }
std::string CertificateNotAfter(const X509* cert) { return TimeText(X509_get0_notAfter(cert)); }

}  // namespace fm
