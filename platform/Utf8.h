// The one rule of UTF-8: what escaping, JSON output, names from outside and
// every platform's text conversion take as valid text, how far a malformed
// sequence reaches, and how a character is written.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace fm {

// The length of the valid UTF-8 sequence at the start of text, 0 when there is
// none (a stray or missing continuation byte, an overlong form, a surrogate, a
// value past U+10FFFF, an empty text); code is the character it encodes.
std::size_t Utf8CharLength(std::string_view text, char32_t& code);

// How many bytes at the start of text (never empty) one character stands for:
// the valid sequence's length, or for a malformed one the longest start of a
// valid sequence there (at least 1: a byte that can start none stands alone).
// A converter passes over that much for one replacement character.
std::size_t Utf8SequenceLength(std::string_view text);

// Whether all of text is valid UTF-8.
bool IsUtf8(std::string_view text);

// Appends code as UTF-8; a value that is no character (a surrogate, past
// U+10FFFF) becomes U+FFFD.
void AppendUtf8(char32_t code, std::string& out);

}  // namespace fm
