// Code page conversion through iconv, one character at a time past any that
// does not convert.
#include "report/Encoding.h"

#include "platform/TextConversion.h"
#include "platform/Utf8.h"

namespace fm {
namespace {

// The byte the code page leaves undefined (0x98) and the code point U+0098
// stand for each other, as on Windows, so a serial byte survives the way there
// and back: every C1 control (U+0080..U+009F) becomes its own byte; anything
// else the code page lacks becomes "?".
std::size_t ReplaceForCp1251(std::string_view rest, std::string& out) {
  if (rest.size() >= 2 && static_cast<unsigned char>(rest[0]) == 0xC2 &&
      static_cast<unsigned char>(rest[1]) < 0xA0) {
    out += rest[1];
    return 2;
  }
  out += '?';
  return Utf8SequenceLength(rest);
}

std::size_t ReplaceFromCp1251(std::string_view rest, std::string& out) {
  out += "\xC2";
  out += rest.front();
  return 1;
}

}  // namespace

std::string ToCp1251(std::string_view utf8) {
  return IconvConverter("CP1251", "UTF-8").Convert(utf8, ReplaceForCp1251);
}

std::string FromCp1251(std::string_view cp1251) {
  return IconvConverter("UTF-8", "CP1251").Convert(cp1251, ReplaceFromCp1251);
}

}  // namespace fm
