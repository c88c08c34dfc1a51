// Report validation: does a file carry the seal of exactly its own bytes?
// The file is streamed through in pieces, so memory use does not grow with it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/FileStream.h"
#include "seal/Crc32.h"

namespace fm {

// The verdict with the reason for it. Every value but kValid means "invalid".
enum class ValidationReason {
  kValid,
  kNotFound,          // no such file (or a path that cannot name one)
  kNotRegularFile,    // a directory, FIFO, socket or device: looked at, never opened
  kPermissionDenied,  // the file or a folder on the way may not be read
  kReadError,         // reading failed, or the file shrank while it was read
  kNoSeal,            // no complete seal before the first zero byte
  kSealMismatch,      // a seal, but not the one of these bytes
  kTooLarge,          // standard input holds more than kMaxStreamedReport bytes
  kSpoolFailed,       // standard input cannot be copied to the temporary folder
};

// The most bytes standard input may hold for validation. It is copied to a
// file in the temporary folder first (a signature is found anywhere in the
// file), which may be memory (tmpfs): an endless pipe must not fill it. A
// report is one page of 60 to 100 KB, a signed one at most about 250 KB (its
// signature takes at most 128 KiB of hexadecimal digits); 16 MiB is far more
// than any report, and little enough for any temporary folder.
inline constexpr std::uint64_t kMaxStreamedReport = std::uint64_t{16} << 20;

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
  // The verdict over everything fed: kValid, kNoSeal or kSealMismatch.
  ValidationReason Verdict() const;
  // The CRC-32 of everything fed, with the placeholder where the seal stands:
  // the c1 a valid seal must hold. Meaningful once a seal was found.
  std::uint32_t Crc() const { return crc_.Value(); }

 private:
  enum class Phase { kSearching, kCollecting, kPassing, kNoSeal };
  Phase phase_ = Phase::kSearching;
  std::string placeholder_;
  // Bytes not yet added to the CRC while they might begin "/Validata".
  std::string pending_;
  std::string found_seal_;
  Crc32Stream crc_;
};

// A short English text for the reason: "valid", "not found", "not a regular
// file", "permission denied", "read error", "no seal", "seal does not match",
// "larger than any report", "cannot write to the temporary folder".
const char* ValidationReasonText(ValidationReason reason);

// The verdict for the file a path names: OpenReportFile, then CheckOpenReport.
ValidationReason CheckReportFile(const std::string& path);

// Opens the file a path names for validation. Only a regular file is opened;
// when it cannot be, the result is empty and *reason says why.
std::unique_ptr<TFileStream> OpenReportFile(const std::string& path, ValidationReason* reason);

// The pieces of a file as a check reads them: offset and bytes.
using FilePieces =
    std::function<void(std::uint64_t at, const unsigned char* data, std::size_t size)>;

// The verdict for an open file, read from its start up to the size it had when
// opened (one that shrinks meanwhile is a read error), in pieces through
// positioned reads, in constant memory. Each piece read is handed to also as
// well, so that other checks of the file need not read it again.
ValidationReason CheckOpenReport(TFileStream& file, const FilePieces& also = nullptr);

// The verdict for a stream already open (standard input, a pipe, a file), read
// from where it stands to its end in constant memory. The descriptor stays open.
ValidationReason CheckReportDescriptor(int fd);

// CheckReportFile(path) == kValid.
bool ValidateReportFile(const std::string& path);

// The verdict for bytes in memory.
bool ValidateReportBytes(const void* data, std::size_t size);

}  // namespace fm
