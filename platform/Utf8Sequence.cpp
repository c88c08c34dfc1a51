// The length of a UTF-8 sequence by its lead byte, shared by every platform's
// text conversion.
#include <algorithm>

#include "platform/TextConversion.h"

namespace fm {

std::size_t Utf8SequenceLength(std::string_view rest) {
  const auto lead = static_cast<unsigned char>(rest.front());
  std::size_t length = 1;
  if (lead >= 0xF0 && lead < 0xF8) {
    length = 4;
  } else if (lead >= 0xE0 && lead < 0xF0) {
    length = 3;
  } else if (lead >= 0xC0 && lead < 0xE0) {
    length = 2;
  }
  return std::min(length, rest.size());
}

}  // namespace fm
