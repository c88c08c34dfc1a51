// The report seal: a 28-character text in the PDF's document information that
// holds two CRC-32 values of the file as the PDF library wrote it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace fm {

// Length of the placeholder and of the seal text.
inline constexpr std::size_t kSealLength = 28;
// The key the PDF library writes first ("/Keywords") and the one the seal
// writes in its place ("/Validata"); both 9 characters.
inline constexpr std::string_view kPlaceholderKey = "/Keywords";
inline constexpr std::string_view kSealKey = "/Validata";

// The value as exactly 8 upper-case hexadecimal digits, zero-padded.
std::string HEX8(std::uint32_t value);

// The two seed texts (9 and 10 ASCII characters), fixed at build time.
std::string_view seal_seed_text_a();
std::string_view seal_seed_text_b();

// HEX8 of the CRC of each seed text, 16 characters: the Keywords value every
// report is written with before it is sealed.
std::string seal_seed_hex();

// "/Keywords (" + seed hex + ")", 28 characters.
std::string seal_placeholder();

// "/Validata (" + HEX8(c1) + HEX8(c3) + ")" for the document bytes given, where
// c1 is their CRC, c2 the CRC of c1's four bytes (least significant first) and
// c3 the CRC of c2's four bytes.
std::string seal_text(std::uint32_t c1);
std::string seal_text(const void* document, std::size_t size);

// Seals a serialized report in place: the first "/Keywords" before the first
// zero byte is overwritten by the 28 characters of the seal, computed over the
// bytes as they were. Without such a key, or when fewer than 28 bytes follow it,
// the buffer stays unchanged and the report carries no seal.
void SealReport(unsigned char* buffer, std::size_t size);

}  // namespace fm
