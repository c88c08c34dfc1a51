// The free digits solved with the CRC solver, then the seal checked as
// validation checks it.
#include "signature/SealFreeBits.h"

#include "crypto/OpenSsl.h"
#include "seal/Validate.h"
#include "signature/CrcSolver.h"

namespace fm {

std::uint32_t SealCrcOf(const std::vector<unsigned char>& bytes, bool* valid) {
  ReportValidator validator;
  validator.Feed(bytes.data(), bytes.size());
  *valid = validator.Verdict() == ValidationReason::kValid;
  return validator.Crc();
}

void SolveSealDigits(std::vector<unsigned char>& bytes, std::size_t first, std::size_t count,
                     std::uint32_t target) {
  if (first + count > bytes.size()) throw SigningError("signing failed: no room for the seal");
  // Each free digit is a '0' that may become '1': one bit of the file.
  std::vector<std::uint32_t> effects;
  for (std::size_t i = 0; i < count; ++i)
    effects.push_back(CrcFlipEffect('0' ^ '1', bytes.size() - 1 - (first + i)));
  bool unused = false;
  const auto chosen = SolveCrcEffects(effects, target ^ SealCrcOf(bytes, &unused));
  if (!chosen) throw SigningError("signing failed: the seal cannot be kept");
  for (std::size_t i = 0; i < count; ++i)
    if ((*chosen)[i]) bytes[first + i] = '1';

  bool valid = false;
  if (SealCrcOf(bytes, &valid) != target || !valid)
    throw SigningError("signing failed: the seal does not hold");
}

}  // namespace fm
