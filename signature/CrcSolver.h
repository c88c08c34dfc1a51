// Keeping the seal's CRC while a signature is written after it: the CRC-32 is
// affine over GF(2), crc(x ^ d) = crc(x) ^ lin(d), so flipping one chosen bit of
// the file changes the CRC by a fixed vector that depends only on where the bit
// is. With at least 32 independent such bits any CRC can be reached.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace fm {

// The change of the CRC-32 of a file when the byte that has bytes_after bytes
// after it is XORed with delta (lin of that difference alone).
std::uint32_t CrcFlipEffect(unsigned char delta, std::size_t bytes_after);

// The rank over GF(2) of the effects taken as 32-bit vectors.
int CrcEffectRank(const std::vector<std::uint32_t>& effects);

// Which of the effects to apply so that their XOR is want: one flag per effect
// (effects not needed stay off). Empty when want is outside their span, which
// cannot happen once the rank is 32.
std::optional<std::vector<bool>> SolveCrcEffects(const std::vector<std::uint32_t>& effects,
                                                 std::uint32_t want);

}  // namespace fm
