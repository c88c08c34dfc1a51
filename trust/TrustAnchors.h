// Where the certificates a verifier trusts come from: the trust folders of the
// user and of the machine (platform/DataFolders.h) with, on Windows, the
// system's stores of trusted people; files an auditor names; and the
// platform's system store, used only on request.
#pragma once

#include <string>
#include <vector>

#include "crypto/OpenSsl.h"
#include "platform/DataFolders.h"

namespace fm {

// A certificate the auditor trusts, and where it was found (a file's path, or
// the system store that holds it).
struct TrustAnchor {
  X509Ptr certificate;
  std::string source;
};

struct TrustAnchors {
  std::vector<TrustAnchor> anchors;
  // Folders and files that were not used, each with why and how to fix it
  // ("… can be changed by other users: run 'chmod go-w …'").
  std::vector<std::string> refused;
};

// Certificates taken from one trust folder at most.
inline constexpr std::size_t kMaxTrustFolderFiles = 1000;

// The certificates of the trust folders (files ending in .pem or .crt, PEM or
// DER) and of the system's stores of trusted people. A folder or file that
// others could have changed is refused, never used.
TrustAnchors TrustFolderAnchors(const std::vector<TrustFolder>& folders);

// The certificates in a file an auditor names: PEM (one or more) or DER.
// Throws SigningError when it cannot be read or holds no certificate.
std::vector<X509Ptr> ReadCertificateFile(const std::string& path);

// Adds the platform's system store to store: on Linux OpenSSL's default paths
// (the distribution's CA bundle), on Windows the ROOT stores of the user and
// the machine.
void AddSystemStore(X509_STORE* store);

}  // namespace fm
