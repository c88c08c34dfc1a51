// The logo picture and the save-dialog settings of the report job, without any
// window: the GUI's LogoFrm holds them, the command line uses them directly.
#pragma once

#include "platform/Bitmap.h"
#include "platform/UserServices.h"

namespace fm {

// The logo picture (90 x 93, 24-bit) compiled into the program.
TBitmap LoadLogoPicture();

// The save dialog as the report job finds it: suffix pdf, a PDF filter.
TSaveDialog MakeReportSaveDialog();

}  // namespace fm
