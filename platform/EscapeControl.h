// Text from outside (a file name, a USB string) made safe to print on a
// terminal or in a line of text: it can neither add a line nor send the
// terminal an escape sequence. A backslash follows the platform's file names.
// Seam: backends in platform/linux/, platform/win32/ (PlatformBackslash).
#pragma once

#include <string>
#include <string_view>

namespace fm {

// What a backslash is in this platform's file names (seam: linux/, win32/):
// on Linux a character like any other, so it is doubled to keep the escapes
// readable (`ls -b`); on Windows the folder separator, shown as it is so that a
// copied path is the path.
enum class Backslash { kDoubled, kSeparator };
Backslash PlatformBackslash();

// The text with every byte that is not printable escaped, as `ls -b` does:
// \a \b \t \n \v \f \r by name, a backslash as backslash says, every other control
// character (C0, DEL, and C1 as UTF-8), every character that changes how the
// text shows without showing itself (bidirectional overrides such as U+202E,
// zero-width and other format characters, the line and paragraph separators
// U+2028 and U+2029) and every byte that is not part of valid UTF-8 as \ooo
// (three octal digits per byte). Printable UTF-8 (Cyrillic, a
// snowman) passes unchanged. JSON output does not use this: it keeps the exact
// text, encoded as JSON.
std::string EscapeControl(std::string_view text, Backslash backslash = PlatformBackslash());

// Text from outside shown inside our own wording (a certificate's subject),
// quoted so that it cannot pass for that wording: between double quotes, with
// '"' and '\\' escaped by a backslash, and every character other than
// printable ASCII and the letters of the common alphabets (Latin, Greek,
// Cyrillic, Armenian, Hebrew, Arabic, CJK, kana, Hangul) as \uXXXX or
// \UXXXXXXXX: punctuation and spaces that look like ours (U+201A, an em
// space), controls, format characters. Bytes that are not UTF-8 show as \xHH.
// At most max_characters characters of the text; a longer one ends in "…"
// after the closing quote.
std::string QuoteOutsideText(std::string_view text, std::size_t max_characters);

// A JSON document (UTF-8) with the same characters QuoteOutsideText escapes
// written as \uXXXX escapes (surrogate pairs past U+FFFF): the text it
// stands for is unchanged.
std::string EscapeJsonLookalikes(std::string_view json);

}  // namespace fm
