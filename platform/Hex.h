// The one hex encoder: bytes as lower-case hex digits, for names in JSON and
// the raw blocks of a dump.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace fm {

// Two lower-case digits per byte; with group, a blank after every group bytes
// ("0102030405060708 090a").
std::string HexBytes(std::span<const std::uint8_t> bytes, std::size_t group = 0);
std::string HexBytes(std::string_view bytes, std::size_t group = 0);

}  // namespace fm
