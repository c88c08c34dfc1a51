// Fuzz target: the validation of a report over arbitrary file contents.
// Three readings of the same bytes must agree: the validator fed all at once,
// the validator fed in pieces of varying size (as a file is streamed), and the
// rule written out plainly over the whole buffer. And the writer and the
// verifier must agree: once the first "/Keywords" holds the placeholder,
// sealing the bytes makes them valid.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "seal/Crc32.h"
#include "seal/Seal.h"
#include "seal/Validate.h"

namespace {

using Bytes = std::vector<unsigned char>;

std::string_view View(const Bytes& bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

// Where key first lies wholly before the first zero byte, or npos.
std::size_t FindBeforeZero(std::string_view bytes, std::string_view key) {
  return bytes.substr(0, bytes.find('\0')).find(key);
}

// The verdict as the rule states it, on a copy held whole in memory.
bool PlainVerdict(Bytes bytes) {
  const std::size_t at = FindBeforeZero(View(bytes), fm::kSealKey);
  if (at == std::string_view::npos || bytes.size() - at < fm::kSealLength) return false;
  const std::string found(View(bytes).substr(at, fm::kSealLength));
  const std::string placeholder = fm::seal_placeholder();
  std::memcpy(bytes.data() + at, placeholder.data(), fm::kSealLength);
  return found == fm::seal_text(bytes.data(), bytes.size());
}

// The streaming validator fed in pieces from 0 bytes to a few KiB, split the
// same way on every run of the same input.
bool PiecewiseVerdict(const Bytes& bytes) {
  std::minstd_rand random(fm::ComputeCrc32(bytes.data(), static_cast<std::int32_t>(bytes.size())) ^
                          static_cast<std::uint32_t>(bytes.size()));
  fm::ReportValidator validator;
  bool no_seal = false;
  std::size_t offset = 0;
  while (offset < bytes.size()) {
    // Mostly short pieces, so key, seal and zero byte fall across boundaries.
    const std::size_t most = random() % 4 == 0 ? 4096 : 12;
    const std::size_t piece = std::min<std::size_t>(bytes.size() - offset, random() % (most + 1));
    validator.Feed(bytes.data() + offset, piece);
    offset += piece;
    no_seal = no_seal || validator.NoSeal();
  }
  const bool valid = validator.Verdict() == fm::ValidationReason::kValid;
  // Once the validator saw there is no seal, no later byte may change that.
  if (no_seal && valid) {
    std::fprintf(stderr, "valid after the validator found no seal\n");
    std::abort();
  }
  return valid;
}

bool AgreedVerdict(const Bytes& bytes) {
  const bool whole = fm::ValidateReportBytes(bytes.data(), bytes.size());
  const bool piecewise = PiecewiseVerdict(bytes);
  const bool plain = PlainVerdict(bytes);
  if (whole != piecewise || whole != plain) {
    std::fprintf(stderr, "verdicts differ: whole %d, in pieces %d, plain rule %d\n", whole,
                 piecewise, plain);
    std::abort();
  }
  return whole;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Bytes bytes(data, data + size);
  AgreedVerdict(bytes);

  const std::size_t key = FindBeforeZero(View(bytes), fm::kPlaceholderKey);
  if (key == std::string_view::npos || size - key < fm::kSealLength) return 0;
  const std::string placeholder = fm::seal_placeholder();
  std::memcpy(bytes.data() + key, placeholder.data(), fm::kSealLength);
  fm::SealReport(bytes.data(), bytes.size());
  // A "/Validata" ahead of the sealed key is the one the verifier reads.
  if (FindBeforeZero(View(bytes), fm::kSealKey) == key && !AgreedVerdict(bytes)) {
    std::fprintf(stderr, "a sealed document does not validate\n");
    std::abort();
  }
  return 0;
}
