// Texts become Windows-1251 bytes at the boundary to the PDF, the code page the
// report's fonts are used with; the indicator's serial characters come from it.
#pragma once

#include <string>
#include <string_view>

namespace fm {

// UTF-8 to Windows-1251; a character the code page lacks becomes '?', but
// U+0098 becomes the byte 0x98 (see FromCp1251).
std::string ToCp1251(std::string_view utf8);

// Windows-1251 to UTF-8; the byte the code page leaves undefined (0x98) becomes
// U+0098, as on Windows, so that ToCp1251 gives it back.
std::string FromCp1251(std::string_view cp1251);

}  // namespace fm
