// Linux keeps no store of trusted people; its CA bundle is OpenSSL's default.
#include "platform/CertificateStores.h"

namespace fm {

std::vector<StoredCertificate> PeopleStoreCertificates() { return {}; }

std::optional<std::vector<StoredCertificate>> RootStoreCertificates() { return std::nullopt; }

}  // namespace fm
