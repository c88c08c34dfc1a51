// The standard CRC-32 (zlib's and PNG's), the checksum the report seal is made of.
#pragma once

#include <cstddef>
#include <cstdint>

namespace fm {

// CRC-32 of count bytes, started afresh; a count of 0 (or less) gives 0.
std::uint32_t ComputeCrc32(const void* data, std::int32_t count);

// The same CRC over data that arrives in pieces: Update with each piece in
// order, Value gives the CRC of everything so far.
class Crc32Stream {
 public:
  void Update(const void* data, std::size_t count);
  std::uint32_t Value() const { return value_; }

 private:
  std::uint32_t value_ = 0;
};

}  // namespace fm
