// The certificates a signature may lead to: where they come from and the
// store OpenSSL verifies against.
#pragma once

#include <filesystem>
#include <vector>

#include "sign/OpenSsl.h"

namespace fm {

// Where trusted certificates come from: files named by the auditor, folders
// of PEM files (the user's and the system's), and the system's CA store.
struct TrustSettings {
  std::vector<std::filesystem::path> files;
  std::vector<std::filesystem::path> folders;
  bool system_store = true;
};

// The folders searched by default: the user's ($XDG_DATA_HOME/frostmark/trusted,
// ~/.local/share/frostmark/trusted) and the system's (FROSTMARK_TRUST_DIR, set
// at build time, e.g. /etc/frostmark/trusted).
std::vector<std::filesystem::path> DefaultTrustFolders();

// The store of every certificate the settings name. A file that holds no
// certificate adds nothing.
X509StorePtr MakeTrustStore(const TrustSettings& trust);

}  // namespace fm
