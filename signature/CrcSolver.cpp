// Gaussian elimination over GF(2) on 32-bit columns.
#include "signature/CrcSolver.h"

#include <array>

#include "seal/Crc32.h"

namespace fm {
namespace {

// Feeds count zero bytes.
void FeedZeros(Crc32Stream& crc, std::size_t count) {
  static constexpr std::array<unsigned char, 4096> kZeros{};
  while (count > 0) {
    const std::size_t piece = count < kZeros.size() ? count : kZeros.size();
    crc.Update(kZeros.data(), piece);
    count -= piece;
  }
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
  // lin(d) = crc(d) ^ crc(zeros of d's length); leading zeros of d change nothing.
  Crc32Stream with;
  with.Update(&delta, 1);
  FeedZeros(with, bytes_after);
  Crc32Stream without;
  FeedZeros(without, bytes_after + 1);
  return with.Value() ^ without.Value();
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
