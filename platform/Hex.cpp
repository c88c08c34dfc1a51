// Hex encoding.
#include "platform/Hex.h"

namespace fm {
namespace {

std::string Encode(std::span<const std::uint8_t> bytes, const char (&digits)[17], std::size_t group,
                   char separator) {
  std::string hex;
  // Room for two digits and a separator per byte, the most any grouping needs.
  hex.reserve(bytes.size() * 3);
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    // The test for group 0 comes first because i % 0 is undefined. With group 8 a separator
    // precedes bytes 8 and 16, never the first byte or the end.
    if (group != 0 && i != 0 && i % group == 0) hex += separator;
    hex += digits[bytes[i] >> 4];
    hex += digits[bytes[i] & 0xF];
  }
  return hex;
}

}  // namespace

std::string HexBytes(std::span<const std::uint8_t> bytes, std::size_t group) {
  return Encode(bytes, "0123456789abcdef", group, ' ');
}

std::string HexBytes(std::string_view bytes, std::size_t group) {
  return HexBytes({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()}, group);
}

// A NUL separator selects group 0, which writes none.
std::string HexBytesUpper(std::span<const std::uint8_t> bytes, char separator) {
  return Encode(bytes, "0123456789ABCDEF", separator != '\0' ? 1 : 0, separator);
}

}  // namespace fm
