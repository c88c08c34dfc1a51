// Hex encoding.
#include "platform/Hex.h"

namespace fm {

std::string HexBytes(std::span<const std::uint8_t> bytes, std::size_t group) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string hex;
  hex.reserve(bytes.size() * 2 + (group != 0 ? bytes.size() / group : 0));
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (group != 0 && i != 0 && i % group == 0) hex += ' ';
    hex += kDigits[bytes[i] >> 4];
    hex += kDigits[bytes[i] & 0xF];
  }
  return hex;
}

std::string HexBytes(std::string_view bytes, std::size_t group) {
  return HexBytes({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()}, group);
}

}  // namespace fm
