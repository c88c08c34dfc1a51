// UTF-8 decoded by the table of well-formed byte sequences: the second byte's
// range depends on the lead byte, which rules out overlong forms, surrogates
// and values past U+10FFFF without decoding them first.
#include "platform/Utf8.h"

namespace fm {
namespace {

struct Decoded {
  std::size_t length = 0;    // of the valid sequence; 0: malformed
  std::size_t consumed = 0;  // bytes that still began a valid sequence (at least 1)
  char32_t code = 0;
};

Decoded Decode(std::string_view text) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(0);
  if (lead < 0x80) return {1, 1, lead};
  std::size_t length = 0;
  char32_t code = 0;
  unsigned char low = 0x80, high = 0xBF;  // the second byte's range
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, code = lead & 0x1Fu;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, code = lead & 0x0Fu;
    if (lead == 0xE0) low = 0xA0;   // overlong below U+0800
    if (lead == 0xED) high = 0x9F;  // surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, code = lead & 0x07u;
    if (lead == 0xF0) low = 0x90;   // overlong below U+10000
    if (lead == 0xF4) high = 0x8F;  // past U+10FFFF
  } else {
    return {0, 1, 0};  // a continuation byte, 0xC0, 0xC1, 0xF5..0xFF
  }
  for (std::size_t i = 1; i < length; ++i) {
    if (i >= text.size() || byte(i) < low || byte(i) > high) return {0, i, 0};
    code = (code << 6) | (byte(i) & 0x3Fu);
    low = 0x80, high = 0xBF;
  }
  return {length, length, code};
}

}  // namespace

std::size_t Utf8CharLength(std::string_view text, char32_t& code) {
  if (text.empty()) return 0;
  const Decoded decoded = Decode(text);
  code = decoded.code;
  return decoded.length;
}

std::size_t Utf8SequenceLength(std::string_view text) {
  return text.empty() ? 0 : Decode(text).consumed;
}

bool IsUtf8(std::string_view text) {
  while (!text.empty()) {
    const std::size_t length = Decode(text).length;
    if (length == 0) return false;
    text.remove_prefix(length);
  }
  return true;
}

void AppendUtf8(char32_t code, std::string& out) {
  if ((code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF) code = 0xFFFD;
  const auto put = [&](char32_t bits) { out += static_cast<char>(bits); };
  if (code < 0x80) {
    put(code);
  } else if (code < 0x800) {
    put(0xC0 | (code >> 6));
    put(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    put(0xE0 | (code >> 12));
    put(0x80 | ((code >> 6) & 0x3F));
    put(0x80 | (code & 0x3F));
  } else {
    put(0xF0 | (code >> 18));
    put(0x80 | ((code >> 12) & 0x3F));
    put(0x80 | ((code >> 6) & 0x3F));
    put(0x80 | (code & 0x3F));
  }
}

}  // namespace fm
