// Making the trust tests' certificates with OpenSSL.
#include "CertificateMint.h"

#include <openssl/x509v3.h>

#include <stdexcept>

namespace fm::test {
namespace {

void Check(bool ok, const char* what) {
  if (!ok) throw std::runtime_error(std::string("cannot mint a certificate: ") + what);
}

EvpPkeyPtr MakeKey(const std::string& kind) {
  EVP_PKEY* key = nullptr;
  if (kind == "P-256" || kind == "P-224" || kind == "P-384" || kind == "P-521" ||
      kind == "secp256k1")
    key = EVP_PKEY_Q_keygen(nullptr, nullptr, "EC", kind.c_str());
  else if (kind.rfind("RSA-", 0) == 0)
    key =
        EVP_PKEY_Q_keygen(nullptr, nullptr, "RSA", static_cast<size_t>(std::stoi(kind.substr(4))));
  Check(key != nullptr, "key");
  return EvpPkeyPtr(key);
}

OpenSslPtr<X509_NAME, X509_NAME_free> Name(const std::string& text) {
  OpenSslPtr<X509_NAME, X509_NAME_free> name(X509_NAME_new());
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = text.find(',', at);
    if (end == std::string::npos) end = text.size();
    const std::string part = text.substr(at, end - at);
    const std::size_t eq = part.find('=');
    Check(eq != std::string::npos &&
              X509_NAME_add_entry_by_txt(
                  name.get(), part.substr(0, eq).c_str(), MBSTRING_UTF8,
                  reinterpret_cast<const unsigned char*>(part.c_str() + eq + 1), -1, -1, 0) == 1,
          "name");
    at = end + 1;
  }
  return name;
}

void Extension(X509* cert, X509* issuer, int nid, const char* value) {
  X509V3_CTX ctx;
  X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
  OpenSslPtr<X509_EXTENSION, X509_EXTENSION_free> ext(
      X509V3_EXT_conf_nid(nullptr, &ctx, nid, value));
  Check(ext && X509_add_ext(cert, ext.get(), -1) == 1, "extension");
}

}  // namespace

SigningKey MintCertificate(const CertificateSpec& spec) {
  SigningKey made;
  made.key = MakeKey(spec.key);
  made.certificate.reset(X509_new());
  X509* cert = made.certificate.get();
  static long serial = 1000;
  ASN1_INTEGER_set(X509_get_serialNumber(cert), ++serial);
  X509_set_version(cert, X509_VERSION_3);
  const auto subject = Name(spec.subject);
  X509_set_subject_name(cert, subject.get());
  X509* issuer = spec.issuer != nullptr ? spec.issuer->certificate.get() : cert;
  X509_set_issuer_name(cert, X509_get_subject_name(issuer));
  ASN1_TIME_set(X509_getm_notBefore(cert), spec.not_before);
  ASN1_TIME_set(X509_getm_notAfter(cert), spec.not_after);
  X509_set_pubkey(cert, made.key.get());
  Extension(cert, issuer, NID_basic_constraints,
            spec.ca ? "critical,CA:TRUE,pathlen:0" : "critical,CA:FALSE");
  Extension(cert, issuer, NID_key_usage,
            spec.ca ? "critical,digitalSignature,keyCertSign,cRLSign"
                    : "critical,digitalSignature,nonRepudiation");
  Extension(cert, issuer, NID_subject_key_identifier, "hash");
  if (spec.issuer != nullptr) Extension(cert, issuer, NID_authority_key_identifier, "keyid");
  if (!spec.alt_name.empty()) Extension(cert, issuer, NID_subject_alt_name, spec.alt_name.c_str());
  if (!spec.permitted_name.empty()) {
    OpenSslPtr<NAME_CONSTRAINTS, NAME_CONSTRAINTS_free> constraints(NAME_CONSTRAINTS_new());
    constraints->permittedSubtrees = sk_GENERAL_SUBTREE_new_null();
    GENERAL_SUBTREE* subtree = GENERAL_SUBTREE_new();
    GENERAL_NAME_free(subtree->base);
    subtree->base = GENERAL_NAME_new();
    subtree->base->type = GEN_DIRNAME;
    subtree->base->d.directoryName = Name(spec.permitted_name).release();
    sk_GENERAL_SUBTREE_push(constraints->permittedSubtrees, subtree);
    Check(X509_add1_ext_i2d(cert, NID_name_constraints, constraints.get(), 1, X509V3_ADD_DEFAULT) ==
              1,
          "name constraints");
  }
  EVP_PKEY* signing = spec.issuer != nullptr ? spec.issuer->key.get() : made.key.get();
  Check(X509_sign(cert, signing, EVP_sha256()) > 0, "signature");
  if (spec.issuer != nullptr) {
    X509_up_ref(spec.issuer->certificate.get());
    made.chain.emplace_back(spec.issuer->certificate.get());
  }
  return made;
}

}  // namespace fm::test
