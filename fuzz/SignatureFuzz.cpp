// Fuzz target: the signature reader over arbitrary file contents. Whatever the
// bytes hold, it must end without a crash, in bounded memory, and give the same
// state whether the bytes arrive at once or in pieces of varying size.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>

#include "seal/Crc32.h"
#include "sign/VerifySignature.h"

namespace {

fm::SignatureCheck Read(const std::uint8_t* data, std::size_t size, bool pieces) {
  static const fm::TrustStore trust({}, 4102444800);  // 2100: no signing time is ahead
  fm::SignatureReader reader(trust);
  std::minstd_rand random(fm::ComputeCrc32(data, static_cast<std::int32_t>(size)) ^
                          static_cast<std::uint32_t>(size));
  std::size_t offset = 0;
  while (offset < size) {
    const std::size_t most = random() % 4 == 0 ? 70000 : 300;
    const std::size_t piece =
        pieces ? std::min<std::size_t>(size - offset, random() % (most + 1)) : size;
    reader.Feed(data + offset, piece);
    offset += piece;
  }
  return reader.Finish();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const fm::SignatureCheck whole = Read(data, size, false);
  const fm::SignatureCheck pieces = Read(data, size, true);
  if (whole.status != pieces.status || whole.problem != pieces.problem ||
      whole.subject != pieces.subject) {
    std::fprintf(stderr, "states differ: \"%s\" and \"%s\"\n",
                 fm::SignatureStateText(whole).c_str(), fm::SignatureStateText(pieces).c_str());
    std::abort();
  }
  return 0;
}
