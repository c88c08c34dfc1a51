// iconv, one character at a time past any that does not convert.
#include "platform/TextConversion.h"

#include <iconv.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "platform/Utf8.h"

namespace fm {
namespace {

// wchar_t holds code points here; iconv's UTF-32 (unlike its WCHAR_T) refuses
// values that are no character.
static_assert(sizeof(wchar_t) == 4);
constexpr const char* kWide = std::endian::native == std::endian::little ? "UTF-32LE" : "UTF-32BE";
constexpr wchar_t kReplacementCharacter = 0xFFFD;

std::string_view Bytes(std::wstring_view wide) {
  return {reinterpret_cast<const char*>(wide.data()), wide.size() * sizeof(wchar_t)};
}

std::size_t ReplaceWide(std::string_view /*rest*/, std::string& out) {
  out += "\uFFFD";
  return sizeof(wchar_t);
}

std::size_t ReplaceUtf8(std::string_view rest, std::string& out) {
  out += Bytes({&kReplacementCharacter, 1});
  return Utf8SequenceLength(rest);
}

}  // namespace

IconvConverter::IconvConverter(const char* to, const char* from) : cd_(::iconv_open(to, from)) {
  if (static_cast<iconv_t>(cd_) == reinterpret_cast<iconv_t>(-1)) {
    throw std::runtime_error(std::string("iconv cannot convert ") + from + " to " + to);
  }
}

IconvConverter::~IconvConverter() { ::iconv_close(static_cast<iconv_t>(cd_)); }

std::string IconvConverter::Convert(std::string_view in, Replace replace) {
  ::iconv(static_cast<iconv_t>(cd_), nullptr, nullptr, nullptr,
          nullptr);  // back to the initial state
  std::string out;
  out.reserve(in.size() * 2);
  char buffer[256];
  // iconv takes a non-const pointer but does not write through it.
  char* source = const_cast<char*>(in.data());
  std::size_t left = in.size();
  while (left > 0) {
    char* target = buffer;
    std::size_t room = sizeof buffer;
    const std::size_t result = ::iconv(static_cast<iconv_t>(cd_), &source, &left, &target, &room);
    out.append(buffer, static_cast<std::size_t>(target - buffer));
    if (result != static_cast<std::size_t>(-1)) break;
    if (errno == E2BIG) continue;
    // EILSEQ or EINVAL: one character that does not convert.
    const std::size_t skip = std::clamp<std::size_t>(replace({source, left}, out), 1, left);
    source += skip;
    left -= skip;
  }
  return out;
}

std::string WideToUtf8(std::wstring_view wide) {
  return IconvConverter("UTF-8", kWide).Convert(Bytes(wide), ReplaceWide);
}

std::wstring Utf8ToWide(std::string_view utf8) {
  const std::string bytes = IconvConverter(kWide, "UTF-8").Convert(utf8, ReplaceUtf8);
  std::wstring wide(bytes.size() / sizeof(wchar_t), L'\0');
  std::memcpy(wide.data(), bytes.data(), wide.size() * sizeof(wchar_t));
  return wide;
}

}  // namespace fm
