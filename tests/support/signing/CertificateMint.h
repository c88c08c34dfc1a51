// Certificates made to order for the trust tests: issuers bound to names or
// not, end-entity certificates, expired, future and weak ones.
#pragma once

#include <ctime>
#include <string>
#include <utility>

#include "cms/CadesSignature.h"

namespace fm::test {

struct CertificateSpec {
  CertificateSpec(std::string subject_, std::time_t not_before_, std::time_t not_after_,
                  bool ca_ = false, std::string permitted_name_ = {},
                  const SigningKey* issuer_ = nullptr, std::string key_ = "P-256")
      : subject(std::move(subject_)),
        not_before(not_before_),
        not_after(not_after_),
        ca(ca_),
        permitted_name(std::move(permitted_name_)),
        issuer(issuer_),
        key(std::move(key_)) {}

  std::string subject;  // "CN=…,O=…", in that order
  std::time_t not_before = 0;
  std::time_t not_after = 0;
  bool ca = false;                     // CA:TRUE, path length 0, may sign certificates
  std::string permitted_name;          // a CA's permitted directory name; empty: none
  const SigningKey* issuer = nullptr;  // null: self-signed
  std::string key = "P-256";           // "P-256", "P-224", "P-384", "P-521", "secp256k1", "RSA-…"
  std::string alt_name;  // subjectAltName as OpenSSL writes it ("email:…"); empty: none
};

// A new key and its certificate as the request describes, the issuer's certificate in
// the chain.
SigningKey MintCertificate(const CertificateSpec& spec);

}  // namespace fm::test
