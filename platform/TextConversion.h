// Text from one character encoding to another through iconv: the owner of an
// iconv conversion, and UTF-8 to and from the wide strings of the HID layer.
// On Windows the platform's own code page conversions stand behind the same
// interface (platform/win32/TextConversion.cpp).
// Seam: backends in platform/linux/, platform/win32/.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace fm {

class IconvConverter {
 public:
  // Called for a character that does not convert (malformed, cut short, or
  // missing from the target encoding) at the start of rest (never empty):
  // appends what stands for it to out, in the target encoding, and returns how
  // many bytes of rest it covers (at least 1, at most rest's size).
  using Replace = std::size_t (*)(std::string_view rest, std::string& out);

  // iconv's encoding names (on Windows: "UTF-8" and "CP1251"). Throws
  // std::runtime_error when there is no such conversion.
  IconvConverter(const char* to, const char* from);
  ~IconvConverter();
  IconvConverter(const IconvConverter&) = delete;
  IconvConverter& operator=(const IconvConverter&) = delete;

  // in converted; each character that does not convert goes through replace,
  // and conversion goes on after it.
  std::string Convert(std::string_view in, Replace replace);

 private:
  void* cd_;  // the iconv_t, or the Windows conversion's code pages
};

// Wide characters (code points) as UTF-8; a value that is no character becomes
// U+FFFD.
std::string WideToUtf8(std::wstring_view wide);

// UTF-8 as wide characters; a malformed sequence becomes U+FFFD.
std::wstring Utf8ToWide(std::string_view utf8);

}  // namespace fm
