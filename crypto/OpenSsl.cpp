// Small helpers around OpenSSL shared by signing and verifying.
#include "crypto/OpenSsl.h"

#include <openssl/crypto.h>
#include <openssl/err.h>

#include "platform/Hex.h"

namespace fm {
namespace {

// OpenSSL loads no configuration file: the folder compiled into it is none of
// ours (on Windows one any user of the machine might create), and nothing we
// do needs one. This runs before main, ahead of any other call into OpenSSL.
[[maybe_unused]] const bool kOpenSslStarted =
    OPENSSL_init_crypto(OPENSSL_INIT_NO_LOAD_CONFIG, nullptr) == 1;

}  // namespace

std::string TakeOpenSslError() {
  const unsigned long code = ERR_get_error();
  ERR_clear_error();
  if (code == 0) return "no detail";
  char text[256];
  ERR_error_string_n(code, text, sizeof text);
  return text;
}

std::string CertificateSubject(const X509* cert) {
  BioPtr out(BIO_new(BIO_s_mem()));
  if (!out || X509_NAME_print_ex(out.get(), X509_get_subject_name(cert), 0,
                                 XN_FLAG_ONELINE & ~ASN1_STRFLGS_ESC_MSB & ~XN_FLAG_SPC_EQ) < 0)
    return {};
  char* data = nullptr;
  const long size = BIO_get_mem_data(out.get(), &data);
  return size > 0 ? std::string(data, static_cast<std::size_t>(size)) : std::string();
}

std::string CertificatePrintedName(const X509* cert) {
  const X509_NAME* name = X509_get_subject_name(cert);
  std::string printed;
  for (const int nid : {NID_commonName, NID_organizationName}) {
    const int at = X509_NAME_get_index_by_NID(name, nid, -1);
    if (at < 0) continue;
    unsigned char* utf8 = nullptr;
    const int size =
        ASN1_STRING_to_UTF8(&utf8, X509_NAME_ENTRY_get_data(X509_NAME_get_entry(name, at)));
    if (size > 0) {
      if (!printed.empty()) printed += ", ";
      printed.append(reinterpret_cast<const char*>(utf8), static_cast<std::size_t>(size));
    }
    OPENSSL_free(utf8);
  }
  return printed;
}

std::string CertificateFingerprint(const X509* cert) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int size = 0;
  if (X509_digest(cert, EVP_sha256(), digest, &size) != 1) return {};
  return HexBytesUpper({digest, size}, ':');
}

}  // namespace fm
