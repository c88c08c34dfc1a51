// A system error's text on Windows: the C runtime's, which is English only
// (the reasons the Windows save gives are errno values too).
#include "platform/SystemError.h"

#include <cstring>

namespace fm {

std::string SystemErrorText(int error, std::string_view /*locales*/) {
  return std::strerror(error);
}

}  // namespace fm
