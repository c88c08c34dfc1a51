// Test tool: puts a certificate into a Windows Trusted People store (or
// another system store: Root), or takes it out again, the way an
// organisation's IT deploys one: through crypt32.
//
//   frostmark-trusted-people add|remove user|machine CERT.pem [STORE]
//
// Exit status 0 done, 1 the store or the certificate could not be used, 64
// a wrong command line.
// clang-format off
#include <windows.h>  // first: the other Windows headers build on it
// clang-format on
#include <wincrypt.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// The DER bytes of the first certificate in a PEM file; empty when there is none.
std::vector<BYTE> ReadPem(const char* path) {
  std::ifstream file(path, std::ios::binary);
  const std::string pem{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  DWORD size = 0;
  if (!::CryptStringToBinaryA(pem.c_str(), static_cast<DWORD>(pem.size()),
                              CRYPT_STRING_BASE64HEADER, nullptr, &size, nullptr, nullptr)) {
    return {};
  }
  std::vector<BYTE> der(size);
  if (!::CryptStringToBinaryA(pem.c_str(), static_cast<DWORD>(pem.size()),
                              CRYPT_STRING_BASE64HEADER, der.data(), &size, nullptr, nullptr)) {
    return {};
  }
  der.resize(size);
  return der;
}

int Fail(const char* what) {
  std::fprintf(stderr, "frostmark-trusted-people: %s (error %lu)\n", what, ::GetLastError());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  const bool named = argc == 4 || argc == 5;
  const std::string action = named ? argv[1] : "";
  const std::string where = named ? argv[2] : "";
  const std::string store_name = argc == 5 ? argv[4] : "TrustedPeople";
  if ((action != "add" && action != "remove") || (where != "user" && where != "machine") ||
      (store_name != "TrustedPeople" && store_name != "Root")) {
    std::fprintf(stderr,
                 "usage: frostmark-trusted-people add|remove user|machine CERT.pem "
                 "[TrustedPeople|Root]\n");
    return 64;
  }
  const std::vector<BYTE> der = ReadPem(argv[3]);
  if (der.empty()) return Fail("no PEM certificate in the file");
  const DWORD location =
      where == "user" ? CERT_SYSTEM_STORE_CURRENT_USER : CERT_SYSTEM_STORE_LOCAL_MACHINE;
  HCERTSTORE store = ::CertOpenStore(CERT_STORE_PROV_SYSTEM_A, 0, 0, location, store_name.c_str());
  if (store == nullptr) return Fail("the store cannot be opened");

  int status = 0;
  if (action == "add") {
    if (!::CertAddEncodedCertificateToStore(store, X509_ASN_ENCODING, der.data(),
                                            static_cast<DWORD>(der.size()),
                                            CERT_STORE_ADD_REPLACE_EXISTING, nullptr)) {
      status = Fail("the certificate could not be added");
    }
  } else {
    const CERT_CONTEXT* wanted = ::CertCreateCertificateContext(X509_ASN_ENCODING, der.data(),
                                                                static_cast<DWORD>(der.size()));
    if (wanted == nullptr) {
      status = Fail("the certificate cannot be read");
    } else {
      // The store's own copy is deleted (which also frees that context).
      const CERT_CONTEXT* found = ::CertFindCertificateInStore(store, X509_ASN_ENCODING, 0,
                                                               CERT_FIND_EXISTING, wanted, nullptr);
      if (found == nullptr) {
        status = Fail("the certificate is not in the store");
      } else if (!::CertDeleteCertificateFromStore(found)) {
        status = Fail("the certificate could not be removed");
      }
      ::CertFreeCertificateContext(wanted);
    }
  }
  // Written out now: wine keeps a deletion only when it is committed.
  if (status == 0 && !::CertControlStore(store, 0, CERT_STORE_CTRL_COMMIT, nullptr)) {
    status = Fail("the store could not be written");
  }
  ::CertCloseStore(store, 0);
  return status;
}
