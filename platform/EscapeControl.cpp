// Escaping of control characters for terminal and text output.
#include "platform/EscapeControl.h"

#include <algorithm>

#include "platform/Utf8.h"

namespace fm {
namespace {

// Characters that are not shown but change how the text around them shows:
// C1 controls (many terminals act on them as on escape sequences), the
// format characters (bidirectional overrides and isolates that show a name
// reversed, zero-width characters, the soft hyphen, tags) and the line and
// paragraph separators.
bool Invisible(char32_t code) {
  static constexpr struct {
    char32_t first, last;
  } kRanges[] = {
      {0x0080, 0x009F},   {0x00AD, 0x00AD},   {0x0600, 0x0605},   {0x061C, 0x061C},
      {0x06DD, 0x06DD},   {0x070F, 0x070F},   {0x0890, 0x0891},   {0x08E2, 0x08E2},
      {0x180E, 0x180E},   {0x200B, 0x200F},   {0x2028, 0x202E},   {0x2060, 0x2064},
      {0x2066, 0x206F},   {0xFEFF, 0xFEFF},   {0xFFF9, 0xFFFB},   {0x110BD, 0x110BD},
      {0x110CD, 0x110CD}, {0x13430, 0x1343F}, {0x1BCA0, 0x1BCA3}, {0x1D173, 0x1D17A},
      {0xE0001, 0xE0001}, {0xE0020, 0xE007F},
  };
  for (const auto& range : kRanges) {
    if (code >= range.first && code <= range.last) return true;
  }
  return false;
}

// Letters of the alphabets names are written in, without their punctuation,
// signs and fillers: what a name may show as it is.
bool PlainLetter(char32_t code) {
  static constexpr struct {
    char32_t first, last;
  } kRanges[] = {
      {0x00C0, 0x00D6}, {0x00D8, 0x00F6}, {0x00F8, 0x024F},  // Latin-1 letters, Latin Extended
      {0x0386, 0x0386}, {0x0388, 0x03FF},                    // Greek
      {0x0400, 0x0481}, {0x048A, 0x052F},                    // Cyrillic
      {0x0531, 0x0556}, {0x0561, 0x0587},                    // Armenian
      {0x05D0, 0x05EA}, {0x0620, 0x064A},                    // Hebrew, Arabic
      {0x1E00, 0x1EFF},                                      // Latin Extended Additional
      {0x3041, 0x3096}, {0x30A1, 0x30FA},                    // Hiragana, Katakana
      {0x4E00, 0x9FFF}, {0xAC00, 0xD7A3},                    // CJK, Hangul syllables
  };
  for (const auto& range : kRanges) {
    if (code >= range.first && code <= range.last) return true;
  }
  return false;
}

// Whether code shows as itself inside quoted outside text.
bool ShownAsIs(char32_t code) {
  return (code >= 0x20 && code < 0x7F && code != '"' && code != '\\') || PlainLetter(code);
}

void AppendHex(std::string& out, const char* prefix, unsigned value, int digits) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  out += prefix;
  for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4) out += kDigits[(value >> shift) & 15];
}

void AppendOctal(std::string& out, unsigned char byte) {
  out += '\\';
  out += static_cast<char>('0' + (byte >> 6));
  out += static_cast<char>('0' + ((byte >> 3) & 7));
  out += static_cast<char>('0' + (byte & 7));
}

}  // namespace

std::string EscapeControl(std::string_view text, Backslash backslash) {
  std::string out;
  out.reserve(text.size());
  while (!text.empty()) {
    const auto lead = static_cast<unsigned char>(text[0]);
    char32_t code = 0;
    const std::size_t length = Utf8CharLength(text, code);
    if (length == 0) {
      AppendOctal(out, lead);
      text.remove_prefix(1);
      continue;
    }
    if (length > 1 && Invisible(code)) {
      for (std::size_t i = 0; i < length; ++i)
        AppendOctal(out, static_cast<unsigned char>(text[i]));
    } else if (length > 1) {
      out.append(text.substr(0, length));
    } else {
      switch (lead) {
        case '\\':
          out += backslash == Backslash::kDoubled ? "\\\\" : "\\";
          break;
        case '\a':
          out += "\\a";
          break;
        case '\b':
          out += "\\b";
          break;
        case '\t':
          out += "\\t";
          break;
        case '\n':
          out += "\\n";
          break;
        case '\v':
          out += "\\v";
          break;
        case '\f':
          out += "\\f";
          break;
        case '\r':
          out += "\\r";
          break;
        default:
          if (lead < 0x20 || lead == 0x7F) {
            AppendOctal(out, lead);
          } else {
            out += static_cast<char>(lead);
          }
      }
    }
    text.remove_prefix(length);
  }
  return out;
}

std::string QuoteOutsideText(std::string_view text, std::size_t max_characters) {
  std::string out = "\"";
  for (std::size_t shown = 0; !text.empty(); ++shown) {
    if (shown == max_characters) return out + "\"\xE2\x80\xA6";  // U+2026 after the quote
    char32_t code = 0;
    const std::size_t length = Utf8CharLength(text, code);
    if (length == 0) {
      AppendHex(out, "\\x", static_cast<unsigned char>(text[0]), 2);
      text.remove_prefix(1);
      continue;
    }
    if (code == '"' || code == '\\') {
      out += '\\';
      out += static_cast<char>(code);
    } else if (ShownAsIs(code)) {
      out.append(text.substr(0, length));
    } else if (code <= 0xFFFF) {
      AppendHex(out, "\\u", code, 4);
    } else {
      AppendHex(out, "\\U", code, 8);
    }
    text.remove_prefix(length);
  }
  return out + '"';
}

std::string EscapeJsonLookalikes(std::string_view json) {
  std::string out;
  out.reserve(json.size());
  while (!json.empty()) {
    char32_t code = 0;
    std::size_t length = Utf8CharLength(json, code);
    if (length <= 1 || ShownAsIs(code)) {
      // ASCII (JSON has escaped what needs it), or a byte left as it was.
      length = std::max<std::size_t>(length, 1);
      out.append(json.substr(0, length));
    } else if (code <= 0xFFFF) {
      AppendHex(out, "\\u", code, 4);
    } else {
      const char32_t v = code - 0x10000;
      AppendHex(out, "\\u", 0xD800 + (v >> 10), 4);
      AppendHex(out, "\\u", 0xDC00 + (v & 0x3FF), 4);
    }
    json.remove_prefix(length);
  }
  return out;
}

}  // namespace fm
