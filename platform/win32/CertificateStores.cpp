// The crypt32 certificate stores of the current user and the local machine.
#include "platform/CertificateStores.h"

// clang-format off
#include <windows.h>  // first: the other Windows headers build on it
// clang-format on
#include <wincrypt.h>

namespace fm {
namespace {

// Copies the certificates of one system store into the list, in the store's own order, each tagged
// with source. A store that cannot be opened adds nothing, so the caller sees no difference
// between a missing store and an empty one.
void Collect(const wchar_t* store_name, DWORD location, const std::string& source,
             std::vector<StoredCertificate>& certificates) {
  // The open-existing flag keeps a lookup from creating a missing store, and read-only access is
  // enough for an ordinary user to open the machine's store.
  HCERTSTORE store = ::CertOpenStore(
      CERT_STORE_PROV_SYSTEM_W, 0, 0,
      location | CERT_STORE_READONLY_FLAG | CERT_STORE_OPEN_EXISTING_FLAG, store_name);
  if (store == nullptr) return;
  const CERT_CONTEXT* cert = nullptr;
  // Each call frees the context handed back to it, so the loop must not free cert itself; leaving
  // the loop early would leak the current one. The encoded bytes live in that context, hence the
  // copy.
  while ((cert = ::CertEnumCertificatesInStore(store, cert)) != nullptr) {
    certificates.push_back(
        {std::vector<unsigned char>(cert->pbCertEncoded, cert->pbCertEncoded + cert->cbCertEncoded),
         source});
  }
  ::CertCloseStore(store, 0);
}

// Windows shows the machine's certificates in the current user's view too, so one certificate can
// appear twice, once under each title. Duplicates are kept.
std::vector<StoredCertificate> BothStores(const wchar_t* name, const std::string& title) {
  std::vector<StoredCertificate> certificates;
  Collect(name, CERT_SYSTEM_STORE_CURRENT_USER, "Windows store " + title + " (this user)",
          certificates);
  Collect(name, CERT_SYSTEM_STORE_LOCAL_MACHINE, "Windows store " + title + " (this computer)",
          certificates);
  return certificates;
}

}  // namespace

std::vector<StoredCertificate> PeopleStoreCertificates() {
  return BothStores(L"TrustedPeople", "Trusted People");
}

// The optional holds a value here even when neither store opens: the list is then empty.
std::optional<std::vector<StoredCertificate>> RootStoreCertificates() {
  return BothStores(L"ROOT", "Trusted Root Certification Authorities");
}

}  // namespace fm
