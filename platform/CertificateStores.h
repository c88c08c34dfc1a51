// Seam (backends: linux/CertificateStores.cpp, win32/CertificateStores.cpp).
// The certificates the operating system itself keeps as trusted: on Windows
// the crypt32 stores, where an organisation's IT deploys its certificates by
// group policy; Linux has no store of trusted people, and its system store is
// the CA bundle OpenSSL finds by itself.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace fm {

struct StoredCertificate {
  std::vector<unsigned char> der;
  // Where it is kept, for the verdict: "Windows store Trusted People (this user)".
  std::string source;
};

// The certificates of people the system trusts (Windows: the TrustedPeople
// stores of the current user and of the local machine); none on Linux.
std::vector<StoredCertificate> PeopleStoreCertificates();

// The system's store of certificate authorities (Windows: the ROOT stores of
// the current user and of the local machine); nothing on Linux, where OpenSSL's
// own default paths are that store.
std::optional<std::vector<StoredCertificate>> RootStoreCertificates();

}  // namespace fm
