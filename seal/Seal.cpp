// Seal text, placeholder and in-memory sealing.
#include "seal/Seal.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "platform/Hex.h"
#include "seal/Crc32.h"

#ifndef FROSTMARK_SEAL_SEED_A
#error "FROSTMARK_SEAL_SEED_A must be set by the build"
#endif
#ifndef FROSTMARK_SEAL_SEED_B
#error "FROSTMARK_SEAL_SEED_B must be set by the build"
#endif

namespace fm {
namespace {

constexpr std::string_view kSeedA = FROSTMARK_SEAL_SEED_A;
constexpr std::string_view kSeedB = FROSTMARK_SEAL_SEED_B;
static_assert(kSeedA.size() == 9, "the first seed text has 9 characters");
static_assert(kSeedB.size() == 10, "the second seed text has 10 characters");

// The shifts fix the byte order whatever the machine's own: 0x12345678 is fed as 78 56 34 12. HEX8
// puts the most significant byte first, so the two orders must not be mixed.
std::uint32_t CrcOfWord(std::uint32_t value) {
  const std::array<unsigned char, 4> bytes = {
      static_cast<unsigned char>(value), static_cast<unsigned char>(value >> 8),
      static_cast<unsigned char>(value >> 16), static_cast<unsigned char>(value >> 24)};
  return ComputeCrc32(bytes.data(), 4);
}

std::uint32_t CrcOfText(std::string_view text) {
  return ComputeCrc32(text.data(), static_cast<std::int32_t>(text.size()));
}

}  // namespace

std::string HEX8(std::uint32_t value) {
  const std::array<std::uint8_t, 4> bytes = {
      static_cast<std::uint8_t>(value >> 24), static_cast<std::uint8_t>(value >> 16),
      static_cast<std::uint8_t>(value >> 8), static_cast<std::uint8_t>(value)};
  return HexBytesUpper(bytes);
}

std::string_view seal_seed_text_a() { return kSeedA; }
std::string_view seal_seed_text_b() { return kSeedB; }

std::string seal_seed_hex() { return HEX8(CrcOfText(kSeedA)) + HEX8(CrcOfText(kSeedB)); }

// 9 key characters, 2 for the space and bracket, 16 digits and the closing bracket make
// kSealLength. ReportValidator feeds this text to its CRC where the seal stands, so it must match
// the written placeholder byte for byte.
std::string seal_placeholder() {
  return std::string(kPlaceholderKey) + " (" + seal_seed_hex() + ")";
}

// c2 is only a step and does not appear in the text. Everything follows from c1, so a validator
// can rebuild the whole seal from its own CRC and compare.
std::string seal_text(std::uint32_t c1) {
  const std::uint32_t c2 = CrcOfWord(c1);
  const std::uint32_t c3 = CrcOfWord(c2);
  return std::string(kSealKey) + " (" + HEX8(c1) + HEX8(c3) + ")";
}

std::string seal_text(const void* document, std::size_t size) {
  Crc32Stream crc;
  crc.Update(document, size);
  return seal_text(crc.Value());
}

void SealReport(unsigned char* buffer, std::size_t size) {
  // Must come before the memcpy below: the CRC covers the buffer with the placeholder still in it.
  const std::string seal = seal_text(buffer, size);
  // The document information dictionary comes before any binary stream, so the
  // search ends at the first zero byte.
  const auto* zero = static_cast<const unsigned char*>(std::memchr(buffer, 0, size));
  const unsigned char* end = zero != nullptr ? zero : buffer + size;
  const unsigned char* found = std::search(static_cast<const unsigned char*>(buffer), end,
                                           kPlaceholderKey.begin(), kPlaceholderKey.end());
  if (found == end) return;
  const auto at = static_cast<std::size_t>(found - buffer);
  // The count includes the key itself: a key at offset 100 of 127 bytes leaves 27, and nothing is
  // written.
  if (size - at < kSealLength) return;  // never write past the buffer
  // Seal and placeholder have the same length, so no byte moves and the offsets in the PDF's
  // cross-reference stay right.
  std::memcpy(buffer + at, seal.data(), kSealLength);
}

}  // namespace fm
