// Keeping the seal's CRC over a file that grows after it was sealed: a
// signature (or a document timestamp) carries free hexadecimal digits, each
// '0' or '1', in a part of its CMS no signature covers, and these are chosen
// so that the CRC of the whole file is again the one the seal states. The
// signer and the long-term update both solve them here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace fm {

// The CRC the seal's validation computes over bytes (its placeholder put
// back), and whether the seal holds.
std::uint32_t SealCrcOf(const std::vector<unsigned char>& bytes, bool* valid);

// Sets the count digits from bytes[first] on (each '0', one bit each: it may
// become '1') so that the seal's CRC over the whole of bytes is target, and
// checks that the seal then holds. Throws SigningError when it cannot.
void SolveSealDigits(std::vector<unsigned char>& bytes, std::size_t first, std::size_t count,
                     std::uint32_t target);

}  // namespace fm
