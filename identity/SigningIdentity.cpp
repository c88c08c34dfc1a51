// Making, importing, storing and loading the signing identity.
#include "identity/SigningIdentity.h"

#include <openssl/bn.h>
#include <openssl/core_names.h>
#include <openssl/pem.h>
#include <openssl/pkcs12.h>
#include <openssl/x509v3.h>

#include <cerrno>
#include <ctime>

#include "cms/VerifyCms.h"
#include "platform/HttpPost.h"
#include "platform/LocaleClock.h"
#include "platform/SaveFile.h"
#include "trust/TrustStore.h"

namespace fm {
namespace {

// Turns a failed OpenSSL call into a SigningError that carries the step and OpenSSL's own error
// text. The callers chain several calls with && into one condition, so the first failing call
// stops the chain and a null pointer tested at its start is never passed on.
void Check(bool ok, const std::string& step) {
  if (!ok) throw SigningError(step + ": " + TakeOpenSslError());
}

// The curve or the key size has to be set between keygen_init and generate: it is a parameter of
// the generation, not of the finished key. RSA keys get 3072 bits, EC keys the named curve P-256.
EvpPkeyPtr GenerateKey(SigningKeyKind kind) {
  const bool ec = kind == SigningKeyKind::kEcdsaP256;
  OpenSslPtr<EVP_PKEY_CTX, EVP_PKEY_CTX_free> ctx(
      EVP_PKEY_CTX_new_from_name(nullptr, ec ? "EC" : "RSA", nullptr));
  Check(ctx && EVP_PKEY_keygen_init(ctx.get()) == 1 &&
            (ec ? EVP_PKEY_CTX_set_group_name(ctx.get(), "P-256")
                : EVP_PKEY_CTX_set_rsa_keygen_bits(ctx.get(), 3072)) == 1,
        "cannot make a key");
  EVP_PKEY* key = nullptr;
  // With key null on entry, EVP_PKEY_generate allocates the object itself; the returned pointer
  // then owns it.
  Check(EVP_PKEY_generate(ctx.get(), &key) == 1, "cannot make a key");
  return EvpPkeyPtr(key);
}

// "CN=Cold room 3,O=Example\, Ltd" into a name, in the order written.
OpenSslPtr<X509_NAME, X509_NAME_free> ParseSubject(std::string_view subject) {
  // Works in two passes: the first splits at unescaped commas and drops the escaping backslashes,
  // the second splits each part at its "=". For "CN=Cold room 3,O=Example\, Ltd" the parts are
  // "CN=Cold room 3" and "O=Example, Ltd", so the comma inside the value no longer matters in the
  // second pass.
  OpenSslPtr<X509_NAME, X509_NAME_free> name(X509_NAME_new());
  std::string part;
  std::vector<std::string> parts;
  for (std::size_t i = 0; i < subject.size(); ++i) {
    // A backslash takes the next character literally, whatever it is. One at the very end has
    // nothing to escape and is kept as an ordinary character.
    if (subject[i] == '\\' && i + 1 < subject.size()) {
      part += subject[++i];
    } else if (subject[i] == ',') {
      parts.push_back(std::move(part));
      // A string that was moved from holds an unspecified value, so it is cleared before the next
      // part is collected.
      part.clear();
    } else {
      part += subject[i];
    }
  }
  // The last part has no comma after it. An empty subject, or one ending in a comma, therefore
  // yields an empty part here, which the loop below refuses because it has no field.
  parts.push_back(std::move(part));
  for (auto& p : parts) {
    // Only the first "=" separates field from value: "CN=a=b" gives the field "CN" and the value
    // "a=b".
    const std::size_t eq = p.find('=');
    auto trim = [](std::string s) {
      // Trims spaces only, not tabs. A text of nothing but spaces becomes empty and is then
      // refused like a missing one.
      const auto b = s.find_first_not_of(' ');
      const auto e = s.find_last_not_of(' ');
      return b == std::string::npos ? std::string() : s.substr(b, e - b + 1);
    };
    const std::string field = eq == std::string::npos ? std::string() : trim(p.substr(0, eq));
    const std::string value = eq == std::string::npos ? std::string() : trim(p.substr(eq + 1));
    // OpenSSL decides which field names exist, so an unknown one fails here too. The length -1
    // means up to the terminating zero, the position -1 appends, and the final 0 starts a new name
    // component, which keeps the written order.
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

// The value is in OpenSSL's configuration syntax. Some values are computed from ctx: "hash" needs
// the public key of the subject certificate, "keyid:always" the key identifier of the issuer
// certificate, so both must be in place before the call. X509_add_ext stores a copy, so ext is
// still freed here.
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
  // Widened before multiplying: a certificate may last 36500 days, and 36500 * 86400 is
  // 3153600000, more than a 32-bit int holds.
  return UtcText(std::int64_t{days} * 86400 + seconds);
}

// The writer takes a const void* so that keys and certificates can share this function; WriteKey
// and WriteCert cast it back to the type they expect, and the caller must pair them correctly.
std::string Pem(int (*write)(BIO*, const void*), const void* object) {
  BioPtr out(BIO_new(BIO_s_mem()));
  Check(out && write(out.get(), object) == 1, "cannot write PEM");
  char* data = nullptr;
  const long size = BIO_get_mem_data(out.get(), &data);
  // The data pointer refers to memory owned by the BIO, so the text is copied before out is
  // destroyed.
  return std::string(data, static_cast<std::size_t>(size));
}

// No cipher and no passphrase are given, so the key is written as unencrypted PEM. StoreSigningKey
// passes this text through ProtectKey before it reaches a file.
int WriteKey(BIO* out, const void* key) {
  return PEM_write_bio_PrivateKey(out, static_cast<const EVP_PKEY*>(key), nullptr, nullptr, 0,
                                  nullptr, nullptr);
}
int WriteCert(BIO* out, const void* cert) {
  return PEM_write_bio_X509(out, static_cast<const X509*>(cert));
}

OpenSslPtr<BIGNUM, BN_free> RandomSerial() {
  OpenSslPtr<BIGNUM, BN_free> serial(BN_new());
  // At most 127 bits fit 16 bytes with the sign bit clear, so the serial encodes as a non-negative
  // integer and stays below the 20 bytes X.509 allows.
  Check(serial && BN_rand(serial.get(), 127, BN_RAND_TOP_ANY, BN_RAND_BOTTOM_ANY) == 1,
        "cannot make the certificate");
  return serial;
}

// Both limits are allowed values. The two functions that make certificates call this first, before
// any key is generated.
void CheckCertificateDays(int days) {
  if (days < kMinCertificateDays || days > kMaxCertificateDays)
    throw SigningError("--days must be between " + std::to_string(kMinCertificateDays) + " and " +
                       std::to_string(kMaxCertificateDays));
}

// A certificate of subject for key, issued under issuer_name, valid from now
// for days days; the caller adds the extensions and signs it.
X509Ptr NewCertificate(const X509_NAME* subject, const X509_NAME* issuer_name, EVP_PKEY* key,
                       int days, std::time_t now) {
  X509Ptr cert(X509_new());
  Check(cert != nullptr, "cannot make the certificate");
  const auto serial = RandomSerial();
  // The serial is written into the certificate's own integer. Both validity times are computed
  // from the same now, so days = 365 ends exactly 365 * 86400 seconds after the start. The public
  // key must be set here because the key identifier extension added later is a hash of it.
  Check(BN_to_ASN1_INTEGER(serial.get(), X509_get_serialNumber(cert.get())) != nullptr &&
            X509_set_version(cert.get(), X509_VERSION_3) == 1 &&
            X509_set_subject_name(cert.get(), subject) == 1 &&
            X509_set_issuer_name(cert.get(), issuer_name) == 1 &&
            X509_time_adj_ex(X509_getm_notBefore(cert.get()), 0, 0, &now) != nullptr &&
            X509_time_adj_ex(X509_getm_notAfter(cert.get()), days, 0, &now) != nullptr &&
            X509_set_pubkey(cert.get(), key) == 1,
        "cannot make the certificate");
  return cert;
}

// The issuer may name only the subject.
void AddNameConstraint(X509* issuer, const X509_NAME* subject) {
  OpenSslPtr<NAME_CONSTRAINTS, NAME_CONSTRAINTS_free> constraints(NAME_CONSTRAINTS_new());
  OpenSslPtr<GENERAL_SUBTREE, GENERAL_SUBTREE_free> subtree(GENERAL_SUBTREE_new());
  // A copy, because GENERAL_NAME_set0_value takes ownership of the name it is given while subject
  // stays the caller's.
  X509_NAME* base = X509_NAME_dup(subject);
  Check(constraints && subtree && base != nullptr, "cannot make the certificate");
  GENERAL_NAME_set0_value(subtree->base, GEN_DIRNAME, base);
  constraints->permittedSubtrees = sk_GENERAL_SUBTREE_new_null();
  Check(constraints->permittedSubtrees != nullptr &&
            sk_GENERAL_SUBTREE_push(constraints->permittedSubtrees, subtree.get()) > 0,
        "cannot make the certificate");
  // After the push the list inside constraints owns the subtree; without the release it would be
  // freed twice.
  subtree.release();
  // The 1 marks the extension critical, so a verifier that does not understand name constraints
  // has to reject the certificate instead of ignoring the limit. The call encodes constraints,
  // which is still freed here.
  Check(X509_add1_ext_i2d(issuer, NID_name_constraints, constraints.get(), 1, X509V3_ADD_DEFAULT) ==
            1,
        "cannot make the certificate");
}

// Whether issuer is a one-time issuer of cert: self-signed, an authority with
// nothing between it and what it signs, permitted to name exactly cert's subject.
bool IsOneTimeIssuerOf(X509* issuer, X509* cert) {
  // Checking the issuer against itself tells whether it is self-issued. X509_get_pathlen gives -1
  // when there is no path length, so an authority without a limit fails the comparison with 0 as
  // well.
  if (X509_check_issued(issuer, cert) != X509_V_OK ||
      X509_check_issued(issuer, issuer) != X509_V_OK || X509_check_ca(issuer) == 0 ||
      X509_get_pathlen(issuer) != 0)
    return false;
  // Decodes into a new object owned here. The result is null when the extension is absent or
  // cannot be decoded, and the certificate then does not count as a one-time issuer.
  OpenSslPtr<NAME_CONSTRAINTS, NAME_CONSTRAINTS_free> constraints(static_cast<NAME_CONSTRAINTS*>(
      X509_get_ext_d2i(issuer, NID_name_constraints, nullptr, nullptr)));
  if (!constraints || constraints->permittedSubtrees == nullptr ||
      sk_GENERAL_SUBTREE_num(constraints->permittedSubtrees) != 1)
    return false;
  const GENERAL_SUBTREE* subtree = sk_GENERAL_SUBTREE_value(constraints->permittedSubtrees, 0);
  // The type is tested first because d is a union: directoryName may be read only when the entry
  // is a directory name.
  return subtree->base->type == GEN_DIRNAME &&
         X509_NAME_cmp(subtree->base->d.directoryName, X509_get_subject_name(cert)) == 0;
}

// Frees the elements together with the stack. These wrappers give the OpenSSL calls the
// one-argument form that OpenSslPtr needs for its deleter.
void FreeAuthSafes(STACK_OF(PKCS7) * safes) { sk_PKCS7_pop_free(safes, PKCS7_free); }
void FreeBags(STACK_OF(PKCS12_SAFEBAG) * bags) {
  sk_PKCS12_SAFEBAG_pop_free(bags, PKCS12_SAFEBAG_free);
}

std::int64_t IntegerValue(const ASN1_INTEGER* value) {
  std::int64_t result = -1;
  return value != nullptr && ASN1_INTEGER_get_int64(&result, value) == 1 ? result : -1;
}

// The iteration count a password-based encryption asks for (PKCS#12's own
// schemes or PBES2 with PBKDF2); -1 when it cannot be read.
std::int64_t IterationsOf(const X509_ALGOR* algorithm) {
  if (algorithm == nullptr || algorithm->parameter == nullptr) return -1;
  // PBES2 nests its parameters: the algorithm holds a key derivation function, whose own parameter
  // holds the count. The older schemes handled further down keep salt and count directly in a
  // PBEPARAM.
  if (OBJ_obj2nid(algorithm->algorithm) == NID_pbes2) {
    OpenSslPtr<PBE2PARAM, PBE2PARAM_free> pbe2(static_cast<PBE2PARAM*>(
        ASN1_TYPE_unpack_sequence(ASN1_ITEM_rptr(PBE2PARAM), algorithm->parameter)));
    if (!pbe2 || OBJ_obj2nid(pbe2->keyfunc->algorithm) != NID_id_pbkdf2 ||
        pbe2->keyfunc->parameter == nullptr)
      return -1;
    OpenSslPtr<PBKDF2PARAM, PBKDF2PARAM_free> kdf(static_cast<PBKDF2PARAM*>(
        ASN1_TYPE_unpack_sequence(ASN1_ITEM_rptr(PBKDF2PARAM), pbe2->keyfunc->parameter)));
    return kdf ? IntegerValue(kdf->iter) : -1;
  }
  OpenSslPtr<PBEPARAM, PBEPARAM_free> pbe(static_cast<PBEPARAM*>(
      ASN1_TYPE_unpack_sequence(ASN1_ITEM_rptr(PBEPARAM), algorithm->parameter)));
  return pbe ? IntegerValue(pbe->iter) : -1;
}

// The limit itself is accepted: 1000000 passes, 1000001 throws.
void CheckIterations(std::int64_t iterations) {
  if (iterations > kMaxPkcs12Iterations)
    throw SigningError("the PKCS#12 file asks for " + std::to_string(iterations) +
                       " iterations of its key derivation (at most " +
                       std::to_string(kMaxPkcs12Iterations) +
                       " are accepted): export it again with the usual settings");
}

// The iteration counts of the MAC and of what is encrypted without being
// inside something encrypted, checked before any of them is run.
void CheckPkcs12Iterations(const PKCS12* p12) {
  // ReadPkcs12 calls this right after decoding and before PKCS12_verify_mac, which is the first
  // step to run a key derivation. The count is borrowed from p12 and stays null when the file has
  // no MAC.
  const ASN1_INTEGER* mac_iterations = nullptr;
  PKCS12_get0_mac(nullptr, nullptr, nullptr, &mac_iterations, p12);
  if (mac_iterations != nullptr) CheckIterations(IntegerValue(mac_iterations));
  OpenSslPtr<STACK_OF(PKCS7), FreeAuthSafes> safes(PKCS12_unpack_authsafes(p12));
  // The file's contents come as a list of safes. An encrypted safe names its algorithm on the
  // outside, while a plain one can be opened without the passphrase and may hold keys that are
  // encrypted one by one. If the list cannot be unpacked, the loop does not run.
  for (int i = 0; safes && i < sk_PKCS7_num(safes.get()); ++i) {
    PKCS7* safe = sk_PKCS7_value(safes.get(), i);
    if (PKCS7_type_is_encrypted(safe) && safe->d.encrypted != nullptr &&
        safe->d.encrypted->enc_data != nullptr) {
      CheckIterations(IterationsOf(safe->d.encrypted->enc_data->algorithm));
    } else if (PKCS7_type_is_data(safe)) {
      OpenSslPtr<STACK_OF(PKCS12_SAFEBAG), FreeBags> bags(PKCS12_unpack_p7data(safe));
      for (int k = 0; bags && k < sk_PKCS12_SAFEBAG_num(bags.get()); ++k) {
        // Null for a bag that is not an encrypted key, such as a certificate, so those are passed
        // over.
        if (const X509_SIG* shrouded =
                PKCS12_SAFEBAG_get0_pkcs8(sk_PKCS12_SAFEBAG_value(bags.get(), k))) {
          const X509_ALGOR* algorithm = nullptr;
          X509_SIG_get0(shrouded, &algorithm, nullptr);
          CheckIterations(IterationsOf(algorithm));
        }
      }
    }
  }
  // Attempts to unpack may have queued errors; they are taken off here so that they do not turn up
  // in the message of a later failure.
  TakeOpenSslError();
}

// The key's kind as people name it: "RSA", "EC secp256k1".
std::string KeyKind(const EVP_PKEY* key) {
  const char* type = EVP_PKEY_get0_type_name(key);
  std::string kind = type != nullptr ? type : "unknown";
  char curve[80] = {};
  // Only EC keys have the curve appended; others keep the bare type name. The text is used in
  // error messages, so a name that cannot be read becomes "unknown" instead of a failure.
  if (EVP_PKEY_is_a(key, "EC") && EVP_PKEY_get_utf8_string_param(key, OSSL_PKEY_PARAM_GROUP_NAME,
                                                                 curve, sizeof curve, nullptr) == 1)
    kind += std::string(" ") + curve;
  TakeOpenSslError();
  return kind;
}

// Whether a trial signature by signer is one the verifier calls signed: the
// verifier takes only the keys and shapes PDF readers verify.
bool SignsVerifiably(const SigningKey& signer) {
  // Signs a short text and runs the result through the same verifier that checks reports. The
  // trust store has no anchors, because the question is only whether the signature itself is
  // accepted, not whether the signer is trusted. A SigningError along the way counts as a no.
  constexpr std::string_view kTrial = "trial";
  try {
    const CadesSignature trial = MakeCadesSignature(signer, kTrial);
    const TrustStore no_anchors(TrustSettings{}, std::time(nullptr));
    CmsCheck check(trial.der, no_anchors);
    check.Update(reinterpret_cast<const unsigned char*>(kTrial.data()), kTrial.size());
    return check.Verdict(std::nullopt).status == SignatureStatus::kSigned;
  } catch (const SigningError&) {
    return false;
  }
}

// A key reports can be signed with: strong enough, and one whose signatures
// this program makes and verifies (a trial signature tells: an RSA-PSS key
// signs, but not as its certificate declares).
void CheckUsableKey(const SigningKey& signer, const char* where) {
  // Strength is tested before the trial signature, so a weak key is reported as weak and not as
  // one of an unsupported kind. where begins the message and names the source of the key.
  if (const std::string weak = WeakKeyText(signer.key.get()); !weak.empty())
    throw SigningError(std::string(where) + " holds a weak key (" + weak +
                       "): at least RSA-2048 or P-256 is needed");
  if (!SignsVerifiably(signer))
    throw SigningError(std::string(where) + " holds a key that reports cannot be signed with (" +
                       KeyKind(signer.key.get()) +
                       "): use an RSA key or an ECDSA key on P-256, P-384 or P-521");
}

// The order is part of the stored format: key, own certificate, then chain. ParseIdentity takes
// the first certificate it finds as the signer's and all later ones as the chain.
std::string IdentityText(const SigningKey& signer) {
  std::string text = Pem(WriteKey, signer.key.get()) + Pem(WriteCert, signer.certificate.get());
  for (const auto& cert : signer.chain) text += Pem(WriteCert, cert.get());
  return text;
}

SigningKey ParseIdentity(const std::string& pem, const std::string& file) {
  BioPtr bio(BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size())));
  SigningKey signer;
  signer.key.reset(PEM_read_bio_PrivateKey(bio.get(), nullptr, nullptr, nullptr));
  // Reading the key moved the BIO forward, so the certificates are read by a fresh one from the
  // start of the text. The PEM reader skips blocks of other types, which lets it pass over the
  // key. The BIO does not copy pem, which must outlive it.
  bio.reset(BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size())));
  signer.certificate.reset(PEM_read_bio_X509(bio.get(), nullptr, nullptr, nullptr));
  while (X509* cert = PEM_read_bio_X509(bio.get(), nullptr, nullptr, nullptr))
    signer.chain.emplace_back(cert);
  TakeOpenSslError();  // the end of the PEM text queues an error
  const std::string where = "the signing identity " + file;
  if (!signer.key || !signer.certificate) throw SigningError(where + " is broken");
  // Both blocks can be intact and still come from different identities; signing with such a pair
  // would give signatures that do not verify against the certificate.
  if (X509_check_private_key(signer.certificate.get(), signer.key.get()) != 1)
    throw SigningError(where + " is broken: its key does not belong to its certificate");
  return signer;
}

// An identity file is a few KiB.
constexpr std::size_t kMaxIdentityFile = 1 << 20;

}  // namespace

SigningKey CreateSigningIdentity(std::string_view subject, int days, SigningKeyKind kind,
                                 std::time_t now) {
  CheckCertificateDays(days);
  const auto name = ParseSubject(subject);
  auto issuer_name = ParseSubject(subject);
  // The issuer gets the subject's fields plus one more, so the two names differ: "CN=Cold room
  // 3,O=Example" is issued by "CN=Cold room 3,O=Example,OU=One-time issuer". With equal names the
  // signing certificate would look self-issued.
  Check(X509_NAME_add_entry_by_txt(issuer_name.get(), "OU", MBSTRING_UTF8,
                                   reinterpret_cast<const unsigned char*>("One-time issuer"), -1,
                                   -1, 0) == 1,
        "cannot make the certificate");

  SigningKey signer;
  X509Ptr issuer;
  {
    // The issuer's key lives only in this block: once it has signed the one
    // certificate, nothing can ever be issued under it again.
    const EvpPkeyPtr issuer_key = GenerateKey(kind);
    // The issuer's name stands as both subject and issuer, and its own key signs it below. It gets
    // the same now and days as the signing certificate, so neither outlives the other.
    issuer = NewCertificate(issuer_name.get(), issuer_name.get(), issuer_key.get(), days, now);
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, issuer.get(), issuer.get(), nullptr, nullptr, 0);
    AddExtension(issuer.get(), &ctx, NID_basic_constraints, "critical,CA:TRUE,pathlen:0");
    AddExtension(issuer.get(), &ctx, NID_key_usage, "critical,keyCertSign");
    // Must be there before the signing certificate's authority key identifier is made, which
    // copies this value from the issuer.
    AddExtension(issuer.get(), &ctx, NID_subject_key_identifier, "hash");
    AddNameConstraint(issuer.get(), name.get());
    // The signature covers the extensions, so it has to come after the last of them; adding one
    // later would invalidate it.
    Check(X509_sign(issuer.get(), issuer_key.get(), EVP_sha256()) > 0,
          "cannot sign the certificate");

    signer.key = GenerateKey(kind);
    signer.certificate = NewCertificate(name.get(), issuer_name.get(), signer.key.get(), days, now);
    X509* cert = signer.certificate.get();
    // From here on the extensions are for cert, with issuer as the certificate above it; the
    // authority key identifier depends on this switch.
    X509V3_set_ctx(&ctx, issuer.get(), cert, nullptr, nullptr, 0);
    AddExtension(cert, &ctx, NID_basic_constraints, "critical,CA:FALSE");
    AddExtension(cert, &ctx, NID_key_usage, "critical,digitalSignature,nonRepudiation");
    AddExtension(cert, &ctx, NID_subject_key_identifier, "hash");
    AddExtension(cert, &ctx, NID_authority_key_identifier, "keyid:always");
    // Signed with the issuer's key, not with the signer's own, which is what makes this a
    // certificate issued by issuer.
    Check(X509_sign(cert, issuer_key.get(), EVP_sha256()) > 0, "cannot sign the certificate");
  }
  signer.chain.push_back(std::move(issuer));
  return signer;
}

SigningKey CreateSelfSignedKey(std::string_view subject, int days, SigningKeyKind kind,
                               std::time_t now) {
  CheckCertificateDays(days);
  const auto name = ParseSubject(subject);
  SigningKey signer;
  signer.key = GenerateKey(kind);
  // The same name is used for subject and issuer, and the certificate's own key signs it. The
  // chain stays empty, so CertificateToTrust returns this certificate itself.
  signer.certificate = NewCertificate(name.get(), name.get(), signer.key.get(), days, now);
  X509* cert = signer.certificate.get();
  X509V3_CTX ctx;
  X509V3_set_ctx_nodb(&ctx);
  X509V3_set_ctx(&ctx, cert, cert, nullptr, nullptr, 0);
  AddExtension(cert, &ctx, NID_basic_constraints, "critical,CA:TRUE,pathlen:0");
  AddExtension(cert, &ctx, NID_key_usage, "critical,digitalSignature,nonRepudiation,keyCertSign");
  AddExtension(cert, &ctx, NID_subject_key_identifier, "hash");
  Check(X509_sign(cert, signer.key.get(), EVP_sha256()) > 0, "cannot sign the certificate");
  return signer;
}

// The returned pointer is borrowed from signer and is valid only while signer keeps its
// certificates. An organisation's authority in an imported chain is not returned unless it passes
// the one-time test; the identity's own certificate is returned instead.
const X509* CertificateToTrust(const SigningKey& signer) {
  for (const auto& cert : signer.chain) {
    if (IsOneTimeIssuerOf(cert.get(), signer.certificate.get())) return cert.get();
  }
  return signer.certificate.get();
}

bool CanIssueForOthers(const SigningKey& signer) {
  // X509_check_ca has several nonzero results for different kinds of authority, so the test is
  // against 0 and not for 1.
  return X509_check_ca(signer.certificate.get()) != 0;
}

SigningKey ReadPkcs12(const std::vector<unsigned char>& bytes, const std::string& passphrase) {
  // d2i_PKCS12 advances the pointer it is given, so it works on a copy of the start address.
  const unsigned char* p = bytes.data();
  OpenSslPtr<PKCS12, PKCS12_free> p12(d2i_PKCS12(nullptr, &p, static_cast<long>(bytes.size())));
  if (!p12) throw SigningError("not a PKCS#12 file: " + TakeOpenSslError());
  CheckPkcs12Iterations(p12.get());
  // Checked apart from the parsing so that a wrong passphrase gets a message of its own.
  if (PKCS12_verify_mac(p12.get(), passphrase.c_str(), -1) != 1)
    throw SigningError("wrong passphrase for the PKCS#12 file");
  EVP_PKEY* key = nullptr;
  X509* cert = nullptr;
  STACK_OF(X509)* ca = nullptr;
  Check(PKCS12_parse(p12.get(), passphrase.c_str(), &key, &cert, &ca) == 1,
        "cannot read the PKCS#12 file");
  SigningKey signer;
  signer.key.reset(key);
  signer.certificate.reset(cert);
  for (int i = 0; ca != nullptr && i < sk_X509_num(ca); ++i)
    signer.chain.emplace_back(sk_X509_value(ca, i));
  // Frees the list only: its certificates now belong to signer.chain.
  sk_X509_free(ca);
  // PKCS12_parse also succeeds on a file that holds only certificates and then leaves key or cert
  // null.
  if (!signer.key || !signer.certificate)
    throw SigningError("the PKCS#12 file holds no key with its certificate");
  if (X509_check_private_key(signer.certificate.get(), signer.key.get()) != 1)
    throw SigningError("the PKCS#12 file's key does not belong to its certificate");
  CheckUsableKey(signer, "the PKCS#12 file");
  return signer;
}

void StoreSigningKey(const SigningKey& signer, const std::string& folder) {
  if (folder.empty()) throw SigningError("no data folder: HOME is not set");
  const std::string file = SigningIdentityFile(folder);
  try {
    MakePrivateFolder(folder);
    const std::string stored = ProtectKey(IdentityText(signer));
    SavePrivateFile(file, stored.data(), stored.size());
  } catch (const EStreamError& e) {
    // An existing file is not overwritten. It gets its own exception type so that a caller can
    // tell an identity already set up from a failure to store one.
    if (e.Code() == EEXIST)
      throw IdentityExistsError("a signing identity is already set up (" + file + ")");
    throw SigningError(e.what());
  } catch (const Exception& e) {
    throw SigningError(e.what());
  }
}

std::optional<SigningKey> ReadSigningKey(const std::string& folder) {
  if (folder.empty()) return std::nullopt;
  const std::string file = SigningIdentityFile(folder);
  try {
    // The identity in folder wins. Only when the folder or the file is not there does the search
    // go on to the older place; an identity that is there but broken throws and does not fall
    // through.
    if (CheckDataFolder(folder, DataUse::kSecret)) {
      if (const auto stored = ReadDataFile(file, DataUse::kSecret, kMaxIdentityFile))
        return ParseIdentity(UnprotectKey(*stored), file);
    }
    // Where an older version kept it: moved here, and gone from there.
    const std::string legacy = LegacyIdentityFile();
    if (legacy.empty()) return std::nullopt;
    const auto old = ReadDataFile(legacy, DataUse::kSecret, kMaxIdentityFile);
    if (!old) return std::nullopt;
    // The older file holds plain PEM, so it is parsed without UnprotectKey. It is parsed before
    // anything is moved, so a broken one stays where it is.
    SigningKey signer = ParseIdentity(*old, legacy);
    StoreSigningKey(signer, folder);
    // Removed only after the new file is stored: if storing throws, the old file is still the
    // identity's copy.
    RemoveDataFile(legacy);
    return signer;
  } catch (const Exception& e) {
    throw SigningError(std::string("the signing identity cannot be used: ") + e.what());
  }
}

void CheckSigningKeyValid(const SigningKey& signer, std::time_t now) {
  const X509* cert = signer.certificate.get();
  // OpenSSL reports a time equal to now as earlier, so a certificate made this very second is
  // already valid, and one whose end is exactly now has expired.
  if (X509_cmp_time(X509_get0_notBefore(cert), &now) > 0)
    throw SigningError("the signing certificate is not valid before " + CertificateNotBefore(cert));
  if (X509_cmp_time(X509_get0_notAfter(cert), &now) < 0)
    throw SigningError("the signing certificate expired on " + CertificateNotAfter(cert));
}

// ReadSigningKey alone also returns an expired identity, so it can still be looked at; use this
// function before signing. No identity is passed on as nothing, not as an error.
std::optional<SigningKey> LoadSigningKey(const std::string& folder, std::time_t now) {
  auto signer = ReadSigningKey(folder);
  if (signer) CheckSigningKeyValid(*signer, now);
  return signer;
}

bool RemoveSigningKey(const std::string& folder) {
  if (folder.empty()) return false;
  try {
    // Only the identity file goes; the time-stamp URL and the meaning beside it stay.
    return RemoveDataFile(SigningIdentityFile(folder));
  } catch (const Exception& e) {
    throw SigningError(std::string("cannot remove the signing identity: ") + e.what());
  }
}

namespace {

// A URL is one short line.
constexpr std::size_t kMaxTimestampUrl = 2048;

// A file beside the identity's.
std::string BesideIdentity(const std::string& folder, const char* name) {
  std::string file = SigningIdentityFile(folder);
  // Keeps everything up to and including the last separator: "a/b/key" becomes "a/b/", and with
  // "meaning" appended "a/b/meaning". Without a separator, npos + 1 wraps to 0 and only the name
  // is left.
  file.resize(file.find_last_of("/\\") + 1);
  return file + name;
}

std::string TimestampUrlFile(const std::string& folder) {
  return BesideIdentity(folder, "timestamp-url");
}
std::string MeaningFile(const std::string& folder) { return BesideIdentity(folder, "meaning"); }

// A meaning is a few words; the file holds one line.
constexpr std::size_t kMaxMeaningFile = 4096;

}  // namespace

std::optional<std::string> ReadTimestampUrl(const std::string& folder) {
  if (folder.empty()) return std::nullopt;
  std::optional<std::string> text;
  try {
    if (!CheckDataFolder(folder, DataUse::kSecret)) return std::nullopt;
    text = ReadDataFile(TimestampUrlFile(folder), DataUse::kSecret, kMaxTimestampUrl);
  } catch (const Exception& e) {
    throw SigningError(std::string("the time-stamping authority's URL cannot be used: ") +
                       e.what());
  }
  if (!text) return std::nullopt;
  // Without a newline, find returns npos and substr takes the whole text.
  std::string url = text->substr(0, text->find('\n'));
  // The file is checked again on reading, as it may have changed since it was stored. A bad URL
  // throws instead of counting as not set, so reports do not silently lose their time-stamp.
  if (!IsHttpUrl(url))
    throw SigningError("the time-stamping authority's URL in " + TimestampUrlFile(folder) +
                       " is not an http:// or https:// URL: set it again with 'frostmark-cli "
                       "signing set --timestamp-url URL'");
  return url;
}

void StoreTimestampUrl(const std::string& folder, const std::string& url) {
  if (folder.empty() && url.empty()) return;
  if (folder.empty()) throw SigningError("no data folder: HOME is not set");
  // Checked before any file is touched, so a refused URL leaves the one set before in place.
  if (!url.empty() && (!IsHttpUrl(url) || url.size() > kMaxTimestampUrl))
    throw SigningError("the time-stamping authority's URL must be an http:// or https:// URL");
  const std::string file = TimestampUrlFile(folder);
  try {
    if (url.empty()) {
      RemoveDataFile(file);
      return;
    }
    MakePrivateFolder(folder);
    // SavePrivateFile is not used to replace a file, as an existing one makes it fail with EEXIST,
    // so the old one is removed first.
    RemoveDataFile(file);
    const std::string line = url + "\n";
    SavePrivateFile(file, line.data(), line.size());
  } catch (const Exception& e) {
    throw SigningError(std::string("cannot store the time-stamping authority's URL: ") + e.what());
  }
}

std::optional<std::string> ReadSignatureMeaning(const std::string& folder) {
  if (folder.empty()) return std::nullopt;
  std::optional<std::string> text;
  try {
    if (!CheckDataFolder(folder, DataUse::kSecret)) return std::nullopt;
    text = ReadDataFile(MeaningFile(folder), DataUse::kSecret, kMaxMeaningFile);
  } catch (const Exception& e) {
    throw SigningError(std::string("the meaning of the signature cannot be used: ") + e.what());
  }
  if (!text) return std::nullopt;
  return text->substr(0, text->find('\n'));
}

void StoreSignatureMeaning(const std::string& folder, const std::string& meaning) {
  if (folder.empty() && meaning.empty()) return;
  if (folder.empty()) throw SigningError("no data folder: HOME is not set");
  // The size must stay below the limit to leave room for the newline: 4095 bytes and the newline
  // make exactly 4096. A newline inside the text is refused because reading stops at the first
  // one.
  if (meaning.find('\n') != std::string::npos || meaning.size() >= kMaxMeaningFile)
    throw SigningError("the meaning of the signature must be one short line");
  const std::string file = MeaningFile(folder);
  try {
    // Removing comes first for both cases: it clears the way for the new file, and for an empty
    // meaning it is all there is to do.
    RemoveDataFile(file);
    if (meaning.empty()) return;
    MakePrivateFolder(folder);
    const std::string line = meaning + "\n";
    SavePrivateFile(file, line.data(), line.size());
  } catch (const Exception& e) {
    throw SigningError(std::string("cannot store the meaning of the signature: ") + e.what());
  }
}

std::string CertificatePem(const X509* cert) { return Pem(WriteCert, cert); }

// Both texts come from TimeText, so a time that cannot be read shows as "unknown" and does not
// throw.
std::string CertificateNotBefore(const X509* cert) { return TimeText(X509_get0_notBefore(cert)); }
std::string CertificateNotAfter(const X509* cert) { return TimeText(X509_get0_notAfter(cert)); }

}  // namespace fm
