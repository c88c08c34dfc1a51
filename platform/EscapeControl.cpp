// Escaping of control characters for terminal and text output.
#include "platform/EscapeControl.h"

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

void AppendOctal(std::string& out, unsigned char byte) {
  out += '\\';
  out += static_cast<char>('0' + (byte >> 6));
  out += static_cast<char>('0' + ((byte >> 3) & 7));
  out += static_cast<char>('0' + (byte & 7));
}

}  // namespace

std::string EscapeControl(std::string_view text) {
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
          out += "\\\\";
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

}  // namespace fm
