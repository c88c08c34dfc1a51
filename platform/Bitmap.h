// TBitmap: a picture as rows of colour values, decoded from an uncompressed
// 24-bit BMP (the logo resource). A colour value holds red in its low byte,
// green in the middle byte and blue in the high byte.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/Exception.h"

namespace fm {

using TColor = std::uint32_t;

class TBitmap {
 public:
  TBitmap() = default;
  TBitmap(int width, int height)
      : width_(width), height_(height), pixels_(std::size_t(width) * height) {}

  // Decodes a bottom-up or top-down 24-bit uncompressed BMP; raises fm::Exception
  // for anything else.
  static TBitmap FromBmp(const unsigned char* data, std::size_t size);

  int Width() const { return width_; }
  int Height() const { return height_; }
  TColor Pixel(int x, int y) const { return pixels_[std::size_t(y) * width_ + x]; }
  void SetPixel(int x, int y, TColor colour) { pixels_[std::size_t(y) * width_ + x] = colour; }

 private:
  int width_ = 0;
  int height_ = 0;
  std::vector<TColor> pixels_;
};

}  // namespace fm
