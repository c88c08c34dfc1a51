// The logo picture of the report, without any window: the job loads it, the
// GUI's LogoFrm shows it.
#pragma once

#include "platform/Bitmap.h"

namespace fm {

// The logo picture (90 x 93, 24-bit) compiled into the program.
TBitmap LoadLogoPicture();

}  // namespace fm
