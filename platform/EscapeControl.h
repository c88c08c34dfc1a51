// Text from outside (a file name, a USB string) made safe to print on a
// terminal or in a line of text: it can neither add a line nor send the
// terminal an escape sequence.
#pragma once

#include <string>
#include <string_view>

namespace fm {

// The text with every byte that is not printable escaped, as `ls -b` does:
// \a \b \t \n \v \f \r by name, a backslash doubled, every other control
// character (C0, DEL, and C1 as UTF-8), every character that changes how the
// text shows without showing itself (bidirectional overrides such as U+202E,
// zero-width and other format characters, the line and paragraph separators
// U+2028 and U+2029) and every byte that is not part of valid UTF-8 as \ooo
// (three octal digits per byte). Printable UTF-8 (Cyrillic, a
// snowman) passes unchanged. JSON output does not use this: it keeps the exact
// text, encoded as JSON.
std::string EscapeControl(std::string_view text);

}  // namespace fm
