// Choosing the indicator among those enumerated.
#include "device/FindIndicator.h"

#include <cstdint>

namespace fm {

namespace {

// A serial-number string as UTF-8, the form SERIAL comes in; a value that is
// no character becomes U+FFFD.
std::string Utf8(const std::wstring& wide) {
  std::string text;
  for (const wchar_t w : wide) {
    auto cp = static_cast<std::uint32_t>(w);
    if (cp > 0x10FFFF || (cp >= 0xD800 && cp < 0xE000)) cp = 0xFFFD;
    if (cp < 0x80) {
      text += static_cast<char>(cp);
    } else if (cp < 0x800) {
      text += static_cast<char>(0xC0 | (cp >> 6));
      text += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
      text += static_cast<char>(0xE0 | (cp >> 12));
      text += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      text += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
      text += static_cast<char>(0xF0 | (cp >> 18));
      text += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
      text += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      text += static_cast<char>(0x80 | (cp & 0x3F));
    }
  }
  return text;
}

}  // namespace

const HidDeviceEntry* FindIndicator(const std::vector<HidDeviceEntry>& entries,
                                    const std::optional<std::string>& serial) {
  if (!serial) return entries.empty() ? nullptr : &entries.front();
  for (const HidDeviceEntry& entry : entries) {
    if (Utf8(entry.serial_number.value_or(L"")) == *serial) return &entry;
  }
  return nullptr;
}

}  // namespace fm
