// Reading and checking the PDF signature of a report. The file may come from
// anywhere: the reader keeps to a bounded window at the file's end, hashes the
// rest as it streams past, checks the signature's structure itself and only
// then hands the bytes to OpenSSL.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace fm {

enum class SignatureStatus {
  kNotSigned,  // no signature in the file's last update
  kSigned,     // a signature over the whole file that matches it
  kMismatch,   // a signature that does not match the file, or cannot be read
};

struct SignatureCheck {
  SignatureStatus status = SignatureStatus::kNotSigned;
  std::string subject;      // the signer's subject, when the signature could be read
  std::string fingerprint;  // SHA-256 of the signer's certificate, "AB:CD:…"
  std::string time;         // the signing time /M as "YYYY-MM-DD HH:MM:SS UTC", or empty
  bool trusted = false;     // kSigned and the certificate leads to a trusted one
  std::string problem;      // why it does not match, or why it is not trusted
};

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

// Looks for and checks the signature of bytes fed in order, in bounded memory.
class SignatureReader {
 public:
  explicit SignatureReader(TrustSettings trust);
  ~SignatureReader();
  SignatureReader(const SignatureReader&) = delete;
  SignatureReader& operator=(const SignatureReader&) = delete;

  void Feed(const unsigned char* data, std::size_t size);
  // The state of the signature over everything fed.
  SignatureCheck Finish();

 private:
  struct Digests;
  TrustSettings trust_;
  std::vector<unsigned char> window_;  // the last bytes fed, not yet hashed
  std::uint64_t total_ = 0;
  std::unique_ptr<Digests> digests_;
};

// Bytes of the file's end in which the signature must stand, and the largest
// signature accepted.
inline constexpr std::size_t kSignatureWindow = 512 * 1024;
inline constexpr std::size_t kMaxSignatureDer = 64 * 1024;

// The signature state of a file. A file whose last kSignatureWindow bytes hold
// no "/ByteRange" is not signed, and nothing more of it is read. Errors reading
// the file give kMismatch with the reason.
SignatureCheck CheckSignatureFile(const std::filesystem::path& path, const TrustSettings& trust);

// One line for people: "not signed", "signed by SUBJECT (SHA-256 FP, at TIME),
// trusted", "…, not trusted: REASON", "signature does not match: REASON".
std::string SignatureStateText(const SignatureCheck& check);

}  // namespace fm
