// Decoder for the one picture format the program ships: 24-bit BMP.
#include "platform/Bitmap.h"

#include <cstring>

namespace fm {
namespace {

// Each byte is widened before its shift, because p[3] << 24 done as an int could overflow into the
// sign bit.
std::uint32_t U32(const unsigned char* p) {
  return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
         std::uint32_t(p[3]) << 24;
}
std::uint16_t U16(const unsigned char* p) { return std::uint16_t(p[0] | p[1] << 8); }

}  // namespace

TBitmap TBitmap::FromBmp(const unsigned char* data, std::size_t size) {
  if (size < 54 || data[0] != 'B' || data[1] != 'M') throw Exception("Not a BMP picture");
  const std::uint32_t offset = U32(data + 10);
  const auto width = static_cast<std::int32_t>(U32(data + 18));
  const auto raw_height = static_cast<std::int32_t>(U32(data + 22));
  const std::uint16_t bits = U16(data + 28);
  const std::uint32_t compression = U32(data + 30);
  // The lower bound on the height also keeps out INT32_MIN, whose negation below would overflow.
  if (bits != 24 || compression != 0 || width <= 0 || raw_height == 0 || width > 65535 ||
      raw_height > 65535 || raw_height < -65535) {
    throw Exception("Unsupported BMP picture");
  }
  const bool bottom_up = raw_height > 0;
  const int height = bottom_up ? raw_height : -raw_height;
  // Stored rows are padded to a multiple of four bytes: a width of 5 has 15 bytes of pixels and
  // takes 16.
  const std::size_t row_size = (std::size_t(width) * 3 + 3) & ~std::size_t(3);
  // Comparing offset first keeps the subtraction from wrapping; dividing by row_size avoids a
  // product that could overflow a 32-bit size_t.
  if (offset > size || (size - offset) / row_size < std::size_t(height)) {
    throw Exception("Truncated BMP picture");
  }
  TBitmap picture(width, height);
  for (int y = 0; y < height; ++y) {
    // With height 3 stored bottom-up, y = 0 reads stored row 2.
    const int stored_row = bottom_up ? height - 1 - y : y;
    const unsigned char* row = data + offset + std::size_t(stored_row) * row_size;
    for (int x = 0; x < width; ++x) {
      const unsigned char* bgr = row + std::size_t(x) * 3;
      picture.SetPixel(x, y, TColor(bgr[2]) | TColor(bgr[1]) << 8 | TColor(bgr[0]) << 16);
    }
  }
  return picture;
}

}  // namespace fm
