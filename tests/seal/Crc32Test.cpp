// The CRC-32 against known values and a bitwise reference, whole and in pieces.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "seal/Crc32.h"
#include "seal/Seal.h"

namespace fm {
namespace {

// Bit by bit, straight from the polynomial: independent of any table.
std::uint32_t ReferenceCrc(const std::vector<unsigned char>& data) {
  std::uint32_t crc = 0xFFFFFFFFu;
  for (unsigned char byte : data) {
    crc ^= byte;
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return crc ^ 0xFFFFFFFFu;
}

TEST(Crc32, KnownValues) {
  EXPECT_EQ(ComputeCrc32("abc", 3), 0x352441C2u);
  EXPECT_EQ(ComputeCrc32("123456789", 9), 0xCBF43926u);
  EXPECT_EQ(ComputeCrc32("abc", 0), 0u);
  EXPECT_EQ(ComputeCrc32(nullptr, 0), 0u);
}

TEST(Crc32, WorkedExampleOfTheSeal) {
  // c1 = CRC(abc), c2 = CRC of c1's bytes, c3 = CRC of c2's bytes, low byte first.
  const unsigned char c1[] = {0xC2, 0x41, 0x24, 0x35};
  EXPECT_EQ(ComputeCrc32(c1, 4), 0x2B033BE3u);
  const unsigned char c2[] = {0xE3, 0x3B, 0x03, 0x2B};
  EXPECT_EQ(ComputeCrc32(c2, 4), 0x4A219138u);
  EXPECT_EQ(seal_text("abc", 3), "/Validata (352441C24A219138)");
}

TEST(Crc32, MatchesReferenceOnRandomDataInAnyPieces) {
  std::mt19937 random(20261215);
  for (std::size_t size : {1u, 7u, 64u, 1000u, 65537u}) {
    std::vector<unsigned char> data(size);
    for (auto& byte : data) byte = static_cast<unsigned char>(random());
    const std::uint32_t expected = ReferenceCrc(data);
    EXPECT_EQ(ComputeCrc32(data.data(), static_cast<std::int32_t>(size)), expected) << size;
    Crc32Stream pieces;
    for (std::size_t at = 0; at < size;) {
      const std::size_t n = std::min<std::size_t>(size - at, 1 + random() % 97);
      pieces.Update(data.data() + at, n);
      at += n;
    }
    EXPECT_EQ(pieces.Value(), expected) << size;
  }
}

}  // namespace
}  // namespace fm
