// Text conversion on Windows: UTF-8 and UTF-16 through the platform's own
// conversions, and Windows-1251 through the code page table the platform gives
// (MultiByteToWideChar), one character at a time so that what does not convert
// is handled exactly as on the other platforms.
#include "platform/TextConversion.h"

#include <windows.h>

#include <array>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <unordered_map>

#include "platform/Utf8.h"

namespace fm {
namespace {

constexpr unsigned kUtf8 = CP_UTF8;
constexpr unsigned kCp1251 = 1251;

struct CodePages {
  unsigned to;
  unsigned from;
};

std::optional<unsigned> CodePageNamed(std::string_view name) {
  if (name == "UTF-8") return kUtf8;
  if (name == "CP1251" || name == "WINDOWS-1251") return kCp1251;
  return std::nullopt;
}

// Windows-1251 as the platform defines it: the code point of each byte (none
// for a byte the code page leaves undefined), and the way back.
struct Cp1251Table {
  std::array<std::optional<char32_t>, 256> to_unicode;
  std::unordered_map<char32_t, unsigned char> from_unicode;

  Cp1251Table() {
    for (unsigned b = 0; b < 256; ++b) {
      const char byte = static_cast<char>(b);
      wchar_t wide[2] = {};
      const int n = ::MultiByteToWideChar(kCp1251, MB_ERR_INVALID_CHARS, &byte, 1, wide, 2);
      // An undefined byte either fails or maps to the code page's default character.
      if (n != 1 || (b != 0x3F && wide[0] == L'?')) continue;
      // Without a private-use or best-fit stand-in: what the table defines.
      char back = 0;
      BOOL used_default = FALSE;
      if (::WideCharToMultiByte(kCp1251, WC_NO_BEST_FIT_CHARS, wide, 1, &back, 1, nullptr,
                                &used_default) != 1 ||
          used_default || back != byte) {
        continue;
      }
      to_unicode[b] = static_cast<char32_t>(wide[0]);
      from_unicode.emplace(static_cast<char32_t>(wide[0]), static_cast<unsigned char>(b));
    }
  }
};

const Cp1251Table& Cp1251() {
  static const Cp1251Table table;
  return table;
}

std::size_t Skip(std::size_t replaced, std::size_t left) {
  return replaced < 1 ? 1 : (replaced > left ? left : replaced);
}

}  // namespace

IconvConverter::IconvConverter(const char* to, const char* from) : cd_(nullptr) {
  const auto to_page = CodePageNamed(to);
  const auto from_page = CodePageNamed(from);
  if (!to_page || !from_page || *to_page == *from_page) {
    throw std::runtime_error(std::string("cannot convert ") + from + " to " + to);
  }
  cd_ = new CodePages{*to_page, *from_page};
}

IconvConverter::~IconvConverter() { delete static_cast<CodePages*>(cd_); }

std::string IconvConverter::Convert(std::string_view in, Replace replace) {
  const CodePages pages = *static_cast<CodePages*>(cd_);
  const Cp1251Table& table = Cp1251();
  std::string out;
  out.reserve(in.size() * 2);
  std::size_t i = 0;
  while (i < in.size()) {
    const std::string_view rest = in.substr(i);
    if (pages.from == kUtf8) {
      char32_t code = 0;
      const std::size_t length = Utf8CharLength(rest, code);
      const auto found = length == 0 ? table.from_unicode.end() : table.from_unicode.find(code);
      if (found != table.from_unicode.end()) {
        out += static_cast<char>(found->second);
        i += length;
        continue;
      }
    } else {
      const auto cp = table.to_unicode[static_cast<unsigned char>(rest.front())];
      if (cp) {
        AppendUtf8(*cp, out);
        ++i;
        continue;
      }
    }
    i += Skip(replace(rest, out), rest.size());
  }
  return out;
}

std::string WideToUtf8(std::wstring_view wide) {
  if (wide.empty()) return {};
  // An unpaired surrogate becomes U+FFFD.
  const int size = static_cast<int>(wide.size());
  const int n = ::WideCharToMultiByte(kUtf8, 0, wide.data(), size, nullptr, 0, nullptr, nullptr);
  std::string utf8(static_cast<std::size_t>(n), '\0');
  ::WideCharToMultiByte(kUtf8, 0, wide.data(), size, utf8.data(), n, nullptr, nullptr);
  return utf8;
}

std::wstring Utf8ToWide(std::string_view utf8) {
  // By the one UTF-8 rule rather than the system's converter (which differs
  // between versions on how much of a malformed sequence one U+FFFD stands
  // for), so that a broken name reads as on the other platforms.
  std::wstring wide;
  wide.reserve(utf8.size());
  while (!utf8.empty()) {
    char32_t code = 0;
    std::size_t length = Utf8CharLength(utf8, code);
    if (length == 0) {
      code = 0xFFFD;
      length = Utf8SequenceLength(utf8);
    }
    if (code > 0xFFFF) {
      wide += static_cast<wchar_t>(0xD800 + ((code - 0x10000) >> 10));
      wide += static_cast<wchar_t>(0xDC00 + ((code - 0x10000) & 0x3FF));
    } else {
      wide += static_cast<wchar_t>(code);
    }
    utf8.remove_prefix(length);
  }
  return wide;
}

}  // namespace fm
