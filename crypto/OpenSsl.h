// Owners for OpenSSL's objects, and the text of OpenSSL's last error.
#pragma once

#include <openssl/bio.h>
#include <openssl/cms.h>
#include <openssl/evp.h>
#include <openssl/x509.h>

#include <memory>
#include <stdexcept>
#include <string>

namespace fm {

template <typename T, void (*Free)(T*)>
struct OpenSslDeleter {
  void operator()(T* p) const { Free(p); }
};
template <typename T, void (*Free)(T*)>
using OpenSslPtr = std::unique_ptr<T, OpenSslDeleter<T, Free>>;

using BioPtr = OpenSslPtr<BIO, BIO_free_all>;
using CmsPtr = OpenSslPtr<CMS_ContentInfo, CMS_ContentInfo_free>;
using EvpPkeyPtr = OpenSslPtr<EVP_PKEY, EVP_PKEY_free>;
using EvpMdCtxPtr = OpenSslPtr<EVP_MD_CTX, EVP_MD_CTX_free>;
using X509Ptr = OpenSslPtr<X509, X509_free>;
using X509StorePtr = OpenSslPtr<X509_STORE, X509_STORE_free>;
using X509StoreCtxPtr = OpenSslPtr<X509_STORE_CTX, X509_STORE_CTX_free>;

// What signing or reading a signature reports when it cannot go on; the message
// is meant for the user.
class SigningError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The oldest error OpenSSL queued (cleared with the rest), or "no detail".
std::string TakeOpenSslError();

// The certificate's subject as one line ("CN=…, O=…"), and the SHA-256 of its
// DER bytes as upper-case hex pairs separated by colons.
std::string CertificateSubject(const X509* cert);

// The subject's printed name: its common name and organisation, "CN, O" (UTF-8;
// either alone when the other is missing).
std::string CertificatePrintedName(const X509* cert);
std::string CertificateFingerprint(const X509* cert);

}  // namespace fm
