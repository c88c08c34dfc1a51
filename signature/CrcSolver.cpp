// A flip's effect on the CRC as a product modulo its polynomial, and Gaussian
// elimination over GF(2) on 32-bit columns.
#include "signature/CrcSolver.h"

#include <array>

#include "seal/Crc32.h"

namespace fm {
namespace {

// The CRC-32's polynomial, in the reflected order of its bits the CRC uses.
constexpr std::uint32_t kPolynomial = 0xEDB88320u;

// a * b modulo the polynomial (bit 31 is x^0, as the CRC keeps its register).
std::uint32_t MultiplyModP(std::uint32_t a, std::uint32_t b) {
  std::uint32_t product = 0;
  for (std::uint32_t m = 1u << 31; m != 0; m >>= 1) {
    if ((a & m) != 0) product ^= b;
    b = (b & 1u) != 0 ? (b >> 1) ^ kPolynomial : b >> 1;
  }
  return product;
}

// x^(8 * count) modulo the polynomial: what count zero bytes after a
// difference do to its effect on the CRC, by squaring (log count steps
// rather than a pass over count bytes, once for each free digit).
std::uint32_t ZeroBytes(std::size_t count) {
  std::uint32_t result = 1u << 31;  // x^0
  std::uint32_t power = 1u << 23;   // x^8: one byte
  for (; count != 0; count >>= 1) {
    if ((count & 1u) != 0) result = MultiplyModP(power, result);
    power = MultiplyModP(power, power);
  }
  return result;
}

// One row of the elimination: a pivot vector and the effects it is made of.
struct Row {
  std::uint32_t value = 0;
  std::vector<bool> made_of;
};

// Reduces the effects to at most 32 rows with distinct leading bits.
std::array<std::optional<Row>, 32> Eliminate(const std::vector<std::uint32_t>& effects) {
  std::array<std::optional<Row>, 32> pivots;
  for (std::size_t i = 0; i < effects.size(); ++i) {
    Row row{effects[i], std::vector<bool>(effects.size(), false)};
    row.made_of[i] = true;
    for (int bit = 31; bit >= 0 && row.value != 0; --bit) {
      if ((row.value >> bit & 1u) == 0) continue;
      auto& pivot = pivots[static_cast<std::size_t>(bit)];
      if (!pivot) {
        pivot = std::move(row);
        break;
      }
      row.value ^= pivot->value;
      for (std::size_t j = 0; j < effects.size(); ++j)
        row.made_of[j] = row.made_of[j] != pivot->made_of[j];
    }
  }
  return pivots;
}

}  // namespace

std::uint32_t CrcFlipEffect(unsigned char delta, std::size_t bytes_after) {
  // lin(d) = crc(d) ^ crc(zeros of d's length); leading zeros of d change
  // nothing, and each zero byte after it multiplies it by x^8.
  const unsigned char zero = 0;
  const std::uint32_t alone = ComputeCrc32(&delta, 1) ^ ComputeCrc32(&zero, 1);
  return MultiplyModP(ZeroBytes(bytes_after), alone);
}

int CrcEffectRank(const std::vector<std::uint32_t>& effects) {
  int rank = 0;
  for (const auto& pivot : Eliminate(effects)) rank += pivot ? 1 : 0;
  return rank;
}

std::optional<std::vector<bool>> SolveCrcEffects(const std::vector<std::uint32_t>& effects,
                                                 std::uint32_t want) {
  const auto pivots = Eliminate(effects);
  std::vector<bool> chosen(effects.size(), false);
  for (int bit = 31; bit >= 0; --bit) {
    if ((want >> bit & 1u) == 0) continue;
    const auto& pivot = pivots[static_cast<std::size_t>(bit)];
    if (!pivot) return std::nullopt;
    want ^= pivot->value;
    for (std::size_t j = 0; j < effects.size(); ++j) chosen[j] = chosen[j] != pivot->made_of[j];
  }
  return chosen;
}

}  // namespace fm
