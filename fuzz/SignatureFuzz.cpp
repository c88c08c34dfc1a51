// Fuzz target: the signature check over arbitrary file contents. Whatever the
// bytes hold, it must end without a crash, in bounded memory, give the same
// state twice, and never call signed a file with a byte appended after what a
// signature covers.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "sign/VerifySignature.h"

namespace {

fm::SignatureCheck Check(std::string_view bytes) {
  static const fm::TrustStore trust({}, 4102444800);  // 2100: no signing time is ahead
  return fm::CheckSignatureBytes(bytes, trust);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const fm::SignatureCheck first = Check(bytes);
  const fm::SignatureCheck again = Check(bytes);
  if (first.status != again.status || first.problem != again.problem) {
    std::fprintf(stderr, "states differ: \"%s\" and \"%s\"\n",
                 fm::SignatureStateText(first).c_str(), fm::SignatureStateText(again).c_str());
    std::abort();
  }
  if (first.status == fm::SignatureStatus::kSigned &&
      Check(std::string(bytes) + "\n").status == fm::SignatureStatus::kSigned) {
    std::fprintf(stderr, "signed with a byte appended\n");
    std::abort();
  }
  return 0;
}
