// The one hex encoder: bytes as lower-case hex digits, for names in JSON and
// the raw blocks of a dump; upper-case for the texts inside a PDF (seal,
// signature contents) and certificate fingerprints.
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

// Two upper-case digits per byte; with separator, that character between
// bytes ("0A:FF").
std::string HexBytesUpper(std::span<const std::uint8_t> bytes, char separator = '\0');

}  // namespace fm
