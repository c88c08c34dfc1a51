// Streaming validation of a sealed report.
#include "seal/Validate.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include "platform/FileStream.h"
#include "seal/Seal.h"

namespace fm {

ReportValidator::ReportValidator() : placeholder_(seal_placeholder()) {}

void ReportValidator::Feed(const unsigned char* data, std::size_t size) {
  switch (phase_) {
    case Phase::kPassing:
      crc_.Update(data, size);
      return;
    case Phase::kNoSeal:
      return;
    case Phase::kCollecting: {
      const std::size_t take = std::min(size, kSealLength - found_seal_.size());
      found_seal_.append(reinterpret_cast<const char*>(data), take);
      if (found_seal_.size() == kSealLength) {
        // The writer computed its CRC with the placeholder where the seal stands.
        crc_.Update(placeholder_.data(), placeholder_.size());
        phase_ = Phase::kPassing;
        crc_.Update(data + take, size - take);
      }
      return;
    }
    case Phase::kSearching:
      break;
  }

  // Search the bytes held back from the last piece together with this one. The
  // search phase ends at the first zero byte, early in any PDF.
  std::string window = std::move(pending_);
  pending_.clear();
  window.append(reinterpret_cast<const char*>(data), size);
  const std::size_t zero = window.find('\0');
  const std::size_t limit = zero == std::string::npos ? window.size() : zero;
  const std::size_t at = std::string_view(window.data(), limit).find(kSealKey);
  if (at != std::string::npos) {
    crc_.Update(window.data(), at);
    phase_ = Phase::kCollecting;
    Feed(reinterpret_cast<const unsigned char*>(window.data()) + at, window.size() - at);
    return;
  }
  if (zero != std::string::npos) {
    phase_ = Phase::kNoSeal;  // no seal before the first zero byte: invalid
    return;
  }
  // A key may begin in the last 8 bytes and end in the next piece.
  const std::size_t keep = std::min(window.size(), kSealKey.size() - 1);
  crc_.Update(window.data(), window.size() - keep);
  pending_.assign(window, window.size() - keep, keep);
}

ValidationReason ReportValidator::Verdict() const {
  if (phase_ != Phase::kPassing) return ValidationReason::kNoSeal;
  return found_seal_ == seal_text(crc_.Value()) ? ValidationReason::kValid
                                                : ValidationReason::kSealMismatch;
}

bool ValidateReportBytes(const void* data, std::size_t size) {
  ReportValidator validator;
  validator.Feed(static_cast<const unsigned char*>(data), size);
  return validator.Verdict() == ValidationReason::kValid;
}

namespace {

// Reads a stream to its end through the validator.
ValidationReason CheckStream(TFileStream& stream) {
  std::vector<unsigned char> chunk(64 * 1024);
  ReportValidator validator;
  try {
    for (;;) {
      const std::size_t got = stream.Read(chunk.data(), chunk.size());
      if (got == 0) break;
      validator.Feed(chunk.data(), got);
      if (validator.NoSeal()) return ValidationReason::kNoSeal;
    }
  } catch (const EReadError&) {
    return ValidationReason::kReadError;
  }
  return validator.Verdict();
}

}  // namespace

const char* ValidationReasonText(ValidationReason reason) {
  switch (reason) {
    case ValidationReason::kValid:
      return "valid";
    case ValidationReason::kNotFound:
      return "not found";
    case ValidationReason::kNotRegularFile:
      return "not a regular file";
    case ValidationReason::kPermissionDenied:
      return "permission denied";
    case ValidationReason::kReadError:
      return "read error";
    case ValidationReason::kNoSeal:
      return "no seal";
    case ValidationReason::kSealMismatch:
      return "seal does not match";
    case ValidationReason::kTooLarge:
      return "larger than any report";
    case ValidationReason::kSpoolFailed:
      return "cannot write to the temporary folder";
  }
  return "read error";
}

std::unique_ptr<TFileStream> OpenReportFile(const std::string& path, ValidationReason* reason) {
  try {
    return std::make_unique<TFileStream>(path);
  } catch (const EFNotRegularFile&) {
    *reason = ValidationReason::kNotRegularFile;
  } catch (const EFOpenError& e) {
    switch (e.Code()) {
      case ENOENT:
      case ENOTDIR:
      case ENAMETOOLONG:
      case ELOOP:
        *reason = ValidationReason::kNotFound;
        break;
      case EACCES:
      case EPERM:
        *reason = ValidationReason::kPermissionDenied;
        break;
      default:
        *reason = ValidationReason::kReadError;
    }
  }
  return nullptr;
}

ValidationReason CheckOpenReport(TFileStream& file, const FilePieces& also) {
  std::vector<unsigned char> chunk(64 * 1024);
  ReportValidator validator;
  try {
    for (std::uint64_t at = 0; at < file.Size();) {
      const std::size_t want =
          static_cast<std::size_t>(std::min<std::uint64_t>(file.Size() - at, chunk.size()));
      const std::size_t got = file.ReadAt(at, chunk.data(), want);
      if (got == 0) return ValidationReason::kReadError;  // shrank since it was opened
      validator.Feed(chunk.data(), got);
      if (also) also(at, chunk.data(), got);
      // A file of zeros, or no PDF at all, is invalid from its first piece on;
      // reading a huge one through would only keep the user waiting.
      if (validator.NoSeal()) return ValidationReason::kNoSeal;
      at += got;
    }
  } catch (const EReadError&) {
    return ValidationReason::kReadError;
  }
  return validator.Verdict();
}

ValidationReason CheckReportFile(const std::string& path) {
  ValidationReason reason = ValidationReason::kReadError;
  const auto file = OpenReportFile(path, &reason);
  return file ? CheckOpenReport(*file) : reason;
}

ValidationReason CheckReportDescriptor(int fd) {
  TFileStream stream(fd, "standard input");
  return CheckStream(stream);
}

bool ValidateReportFile(const std::string& path) {
  return CheckReportFile(path) == ValidationReason::kValid;
}

}  // namespace fm
