// Report validation: does a file carry the seal of exactly its own bytes?
// The file is streamed through in pieces, so memory use does not grow with it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "seal/Crc32.h"

namespace fm {

// Checks a report fed in pieces. Gives the same verdict as holding the whole file
// in memory: the seal is the first "/Validata" before the first zero byte, with
// 28 bytes from there to the end; the CRC is computed with the placeholder in
// place of those 28 bytes and compared with the seal found.
class ReportValidator {
 public:
  ReportValidator();
  void Feed(const unsigned char* data, std::size_t size);
  // True once the bytes fed hold no seal before their first zero byte: the
  // verdict is "invalid" whatever follows, so the rest need not be read.
  bool NoSeal() const { return phase_ == Phase::kNoSeal; }
  // The verdict over everything fed.
  bool Finish();

 private:
  enum class Phase { kSearching, kCollecting, kPassing, kNoSeal };
  Phase phase_ = Phase::kSearching;
  std::string placeholder_;
  // Bytes not yet added to the CRC while they might begin "/Validata".
  std::string pending_;
  std::string found_seal_;
  Crc32Stream crc_;
};

// The verdict for a file: true when it is a regular file that reads to its end
// and carries a matching seal; false otherwise (missing, unreadable, not a
// regular file, no seal, wrong seal).
bool ValidateReportFile(const std::string& path);

// The verdict for bytes in memory.
bool ValidateReportBytes(const void* data, std::size_t size);

}  // namespace fm
