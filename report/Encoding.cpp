// Code page conversion through iconv, one character at a time past any that
// does not convert.
#include "report/Encoding.h"

#include <iconv.h>

#include <cerrno>
#include <stdexcept>

namespace fm {
namespace {

// Length of the UTF-8 sequence that starts with lead (1 for a stray byte).
std::size_t SequenceLength(unsigned char lead) {
  if (lead >= 0xF0 && lead < 0xF8) return 4;
  if (lead >= 0xE0) return lead < 0xF0 ? 3 : 1;
  if (lead >= 0xC0) return 2;
  return 1;
}

std::string Convert(std::string_view in, const char* to, const char* from, bool from_utf8) {
  const iconv_t cd = ::iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1))
    throw std::runtime_error(std::string("iconv cannot convert ") + from + " to " + to);
  std::string out;
  out.reserve(in.size() * 2);
  char buffer[256];
  char* source = const_cast<char*>(in.data());
  std::size_t left = in.size();
  while (left > 0) {
    char* target = buffer;
    std::size_t room = sizeof buffer;
    const std::size_t result = ::iconv(cd, &source, &left, &target, &room);
    out.append(buffer, static_cast<std::size_t>(target - buffer));
    if (result != static_cast<std::size_t>(-1)) break;
    if (errno == E2BIG) continue;
    // EILSEQ or EINVAL: one character that does not convert. The byte the code
    // page leaves undefined (0x98) and the code point U+0098 stand for each other,
    // as on Windows, so a serial byte survives the way there and back.
    const auto lead = static_cast<unsigned char>(*source);
    std::size_t skip = from_utf8 ? std::min(left, SequenceLength(lead)) : 1;
    if (!from_utf8) {
      out += "\xC2";
      out += static_cast<char>(lead);
    } else if (skip == 2 && lead == 0xC2 && static_cast<unsigned char>(source[1]) < 0xA0) {
      out += source[1];
    } else {
      out += '?';
    }
    source += skip;
    left -= skip;
  }
  ::iconv_close(cd);
  return out;
}

}  // namespace

std::string ToCp1251(std::string_view utf8) { return Convert(utf8, "CP1251", "UTF-8", true); }

std::string FromCp1251(std::string_view cp1251) {
  return Convert(cp1251, "UTF-8", "CP1251", false);
}

}  // namespace fm
