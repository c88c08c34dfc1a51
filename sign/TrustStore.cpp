// Trust anchors: the auditor's files, the trust folders, the system's store.
#include "sign/TrustStore.h"

#include <cstdlib>

#ifndef FROSTMARK_TRUST_DIR
#define FROSTMARK_TRUST_DIR "/etc/frostmark/trusted"
#endif

namespace fm {
namespace {

// Certificates taken from one trust folder.
constexpr int kMaxFolderFiles = 1000;

}  // namespace

std::vector<std::filesystem::path> DefaultTrustFolders() {
  std::vector<std::filesystem::path> folders;
  if (const char* data = std::getenv("XDG_DATA_HOME"); data != nullptr && *data == '/')
    folders.push_back(std::filesystem::path(data) / "frostmark" / "trusted");
  else if (const char* home = std::getenv("HOME"); home != nullptr && *home == '/')
    folders.push_back(std::filesystem::path(home) / ".local" / "share" / "frostmark" / "trusted");
  folders.emplace_back(FROSTMARK_TRUST_DIR);
  return folders;
}

X509StorePtr MakeTrustStore(const TrustSettings& trust) {
  X509StorePtr store(X509_STORE_new());
  if (!store) return store;
  for (const auto& file : trust.files) X509_STORE_load_file(store.get(), file.string().c_str());
  for (const auto& folder : trust.folders) {
    std::error_code error;
    int count = 0;
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end;
         it.increment(error)) {
      const auto ext = it->path().extension();
      if ((ext == ".pem" || ext == ".crt") && it->is_regular_file(error) &&
          ++count <= kMaxFolderFiles)
        X509_STORE_load_file(store.get(), it->path().string().c_str());
    }
  }
  if (trust.system_store) X509_STORE_set_default_paths(store.get());
  TakeOpenSslError();  // a file that was no certificate makes it untrusted, nothing more
  return store;
}

}  // namespace fm
