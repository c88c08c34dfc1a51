// The one judge of UTF-8: what escaping, JSON output and names from outside
// take as valid text.
#pragma once

#include <cstddef>
#include <string_view>

namespace fm {

// The length of the valid UTF-8 sequence at the start of text, 0 when there is
// none (a stray or missing continuation byte, an overlong form, a surrogate, a
// value past U+10FFFF, an empty text); code is the character it encodes.
std::size_t Utf8CharLength(std::string_view text, char32_t& code);

// Whether all of text is valid UTF-8.
bool IsUtf8(std::string_view text);

}  // namespace fm
