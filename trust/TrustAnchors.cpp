// Reading the trusted certificates from the data folders, the system's stores
// and named files, all through the platform's seams.
#include "trust/TrustAnchors.h"

#include <openssl/pem.h>

#include "platform/CertificateStores.h"
#include "platform/FileStream.h"

namespace fm {
namespace {

// A certificate file is a few KiB; a bundle a few hundred.
constexpr std::size_t kMaxCertificateFile = 4 << 20;

// PEM is tried first and DER only when no PEM block decoded, so one parser serves both forms. The
// loop ends at the first block that fails: certificates before it are kept, later ones are not
// reached. An empty result means neither form was found, and each caller words that itself.
std::vector<X509Ptr> ParseCertificates(const std::string& bytes) {
  std::vector<X509Ptr> certificates;
  // The BIO reads bytes in place without copying, so bytes must outlive it. The cast to int holds
  // because callers cap their input at kMaxCertificateFile, 4194304 bytes.
  BioPtr bio(BIO_new_mem_buf(bytes.data(), static_cast<int>(bytes.size())));
  while (X509* cert = PEM_read_bio_X509(bio.get(), nullptr, nullptr, nullptr))
    certificates.emplace_back(cert);
  if (certificates.empty()) {
    // d2i_X509 moves the pointer it is given, hence a separate p.
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    if (X509* cert = d2i_X509(nullptr, &p, static_cast<long>(bytes.size())))
      certificates.emplace_back(cert);
  }
  TakeOpenSslError();  // the end of the PEM text queues an error
  return certificates;
}

bool HasCertificateName(const std::string& file) {
  for (const char* ext : {".pem", ".crt"}) {
    const std::size_t n = std::char_traits<char>::length(ext);
    // The size test keeps the subtraction from wrapping. "ca.pem" has 6 characters, so the 4 from
    // index 2 are compared; case matters, and ".PEM" does not match.
    if (file.size() > n && file.compare(file.size() - n, n, ext) == 0) return true;
  }
  return false;
}

// An entry that does not decode is skipped without a note in refused.
void AddStored(const std::vector<StoredCertificate>& stored, TrustAnchors& trust) {
  for (const auto& entry : stored) {
    const unsigned char* p = entry.der.data();
    if (X509* cert = d2i_X509(nullptr, &p, static_cast<long>(entry.der.size())))
      trust.anchors.push_back({X509Ptr(cert), entry.source});
  }
  TakeOpenSslError();
}

}  // namespace

TrustAnchors TrustFolderAnchors(const std::vector<TrustFolder>& folders) {
  TrustAnchors trust;
  for (const TrustFolder& folder : folders) {
    // An error here gives up the rest of this folder; the inner try loses one file only.
    try {
      if (!CheckDataFolder(folder.path, folder.use)) continue;
      for (const std::string& file : DataFolderFiles(folder.path, kMaxTrustFolderFiles)) {
        if (!HasCertificateName(file)) continue;
        try {
          const auto bytes = ReadDataFile(file, folder.use, kMaxCertificateFile);
          if (!bytes) continue;
          auto certificates = ParseCertificates(*bytes);
          // A certificate the user put there and we cannot read is said, not
          // passed over.
          if (certificates.empty()) trust.refused.push_back(file + " holds no certificate");
          for (auto& cert : certificates) trust.anchors.push_back({std::move(cert), file});
        } catch (const EDataFolderError& e) {
          trust.refused.push_back(e.what());
        }
      }
    } catch (const EDataFolderError& e) {
      trust.refused.push_back(e.what());
    }
  }
  // Added after the folders' certificates, so JudgeChain, which stops at the first anchor equal to
  // the signer, names the folder's file when both hold it.
  AddStored(PeopleStoreCertificates(), trust);
  return trust;
}

std::vector<X509Ptr> ReadCertificateFile(const std::string& path) {
  std::string bytes;
  try {
    TFileStream in(path);
    char buffer[16384];
    while (const std::size_t n = in.Read(buffer, sizeof buffer)) {
      bytes.append(buffer, n);
      // Checked after each read, so bytes outgrows the limit by at most one buffer, 16384 bytes.
      if (bytes.size() > kMaxCertificateFile)
        throw SigningError(path + " is too large for a certificate file");
    }
  } catch (const EStreamError& e) {
    // Rethrown as SigningError, the one type AddFile catches.
    throw SigningError(e.what());
  }
  auto certificates = ParseCertificates(bytes);
  if (certificates.empty()) throw SigningError(path + " holds no certificate");
  return certificates;
}

void AddSystemStore(X509_STORE* store) {
  if (const auto stored = RootStoreCertificates()) {
    TrustAnchors roots;
    AddStored(*stored, roots);
    // The store takes its own reference to each certificate, so roots may go at the end of the
    // block.
    for (const auto& anchor : roots.anchors) X509_STORE_add_cert(store, anchor.certificate.get());
  } else {
    X509_STORE_set_default_paths(store);
  }
  TakeOpenSslError();
}

}  // namespace fm
