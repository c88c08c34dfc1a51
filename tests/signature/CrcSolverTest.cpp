// The GF(2) solver that keeps the seal's CRC: effects, rank and solutions.
#include <gtest/gtest.h>

#include <random>

#include "cms/CadesSignature.h"
#include "seal/Crc32.h"
#include "signature/CrcSolver.h"

namespace fm {
namespace {

std::uint32_t Crc(const std::vector<unsigned char>& bytes) {
  return ComputeCrc32(bytes.data(), static_cast<std::int32_t>(bytes.size()));
}

// Near the end and far from it (a signature's free digits stand before up to
// tens of KiB of its room), by each bit of a byte and by several at once.
TEST(CrcSolver, AFlipChangesTheCrcByItsEffectWhereverTheRestIs) {
  std::mt19937 random(7);
  std::vector<unsigned char> bytes(300000);
  for (auto& b : bytes) b = static_cast<unsigned char>(random());
  for (std::size_t after : {0u, 1u, 2u, 150u, 255u, 256u, 4095u, 4096u, 65537u, 299999u}) {
    for (const int delta : {0x01, 0x80, 0x31, 0xFF}) {
      auto flipped = bytes;
      flipped[bytes.size() - 1 - after] ^= static_cast<unsigned char>(delta);
      EXPECT_EQ(Crc(flipped) ^ Crc(bytes), CrcFlipEffect(static_cast<unsigned char>(delta), after))
          << after << " " << delta;
    }
  }
}

// The free digits of a signature: 2 * kFreeBytes consecutive bytes whose lowest
// bit may change. Their effects have full rank wherever they stand in a file.
TEST(CrcSolver, TheFreeDigitsHaveFullRankAndReachEveryTarget) {
  std::mt19937 random(11);
  for (std::size_t tail : {0u, 1u, 37u, 4096u, 70001u}) {
    std::vector<std::uint32_t> effects;
    for (std::size_t i = 0; i < 2 * kFreeBytes; ++i)
      effects.push_back(CrcFlipEffect(0x01, tail + 2 * kFreeBytes - 1 - i));
    ASSERT_EQ(CrcEffectRank(effects), 32) << tail;

    std::vector<unsigned char> bytes(tail + 2 * kFreeBytes + 100);
    for (auto& b : bytes) b = static_cast<unsigned char>('0');
    const std::size_t first = 100;
    for (int round = 0; round < 20; ++round) {
      const auto target = static_cast<std::uint32_t>(random());
      const auto chosen = SolveCrcEffects(effects, target ^ Crc(bytes));
      ASSERT_TRUE(chosen);
      auto solved = bytes;
      for (std::size_t i = 0; i < chosen->size(); ++i)
        if ((*chosen)[i]) solved[first + i] = '1';
      EXPECT_EQ(Crc(solved), target);
    }
  }
}

TEST(CrcSolver, RankAndSolvabilityOfDependentEffects) {
  EXPECT_EQ(CrcEffectRank({}), 0);
  EXPECT_EQ(CrcEffectRank({0x5, 0x3, 0x6, 0x0}), 2);
  const auto chosen = SolveCrcEffects({0x5, 0x3, 0x6}, 0x6);
  ASSERT_TRUE(chosen);
  std::uint32_t sum = 0;
  for (std::size_t i = 0; i < 3; ++i)
    sum ^= (*chosen)[i] ? std::vector<std::uint32_t>{0x5, 0x3, 0x6}[i] : 0;
  EXPECT_EQ(sum, 0x6u);
  EXPECT_FALSE(SolveCrcEffects({0x5, 0x3, 0x6}, 0x8));
  EXPECT_TRUE(SolveCrcEffects({}, 0));
}

}  // namespace
}  // namespace fm
