// CRC-32 through zlib, which computes exactly the reflected 0xEDB88320 CRC.
#include "seal/Crc32.h"

#include <zlib.h>

#include <algorithm>
#include <limits>

namespace fm {

std::uint32_t ComputeCrc32(const void* data, std::int32_t count) {
  if (count <= 0) return 0;
  Crc32Stream crc;
  crc.Update(data, static_cast<std::size_t>(count));
  return crc.Value();
}

void Crc32Stream::Update(const void* data, std::size_t count) {
  const auto* p = static_cast<const Bytef*>(data);
  while (count > 0) {
    // zlib takes the length as uInt: feed very large pieces in parts.
    const auto piece =
        static_cast<uInt>(std::min<std::size_t>(count, std::numeric_limits<uInt>::max()));
    value_ = static_cast<std::uint32_t>(::crc32(value_, p, piece));
    p += piece;
    count -= piece;
  }
}

}  // namespace fm
