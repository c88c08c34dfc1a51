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

#include "sign/SignatureCheck.h"
#include "sign/TrustStore.h"

namespace fm {

class SignedDigests;

// Looks for and checks the signature of bytes fed in order, in bounded memory.
class SignatureReader {
 public:
  // trust must outlive the reader.
  explicit SignatureReader(const TrustStore& trust);
  ~SignatureReader();
  SignatureReader(const SignatureReader&) = delete;
  SignatureReader& operator=(const SignatureReader&) = delete;

  void Feed(const unsigned char* data, std::size_t size);
  // The state of the signature over everything fed.
  SignatureCheck Finish();

 private:
  const TrustStore& trust_;
  std::vector<unsigned char> window_;  // the last bytes fed, not yet hashed
  std::uint64_t total_ = 0;
  std::unique_ptr<SignedDigests> digests_;
};

// Bytes of the file's end in which the signature must stand, and the largest
// signature accepted.
inline constexpr std::size_t kSignatureWindow = 512 * 1024;
inline constexpr std::size_t kMaxSignatureDer = 64 * 1024;

// The signature state of a file. A file whose last kSignatureWindow bytes hold
// no "/ByteRange" is not signed, and nothing more of it is read. Errors reading
// the file give kMismatch with the reason.
SignatureCheck CheckSignatureFile(const std::filesystem::path& path, const TrustStore& trust);

}  // namespace fm
