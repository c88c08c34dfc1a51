// The logo picture compiled into the program.
#include "app/LogoPicture.h"

#include "platform/Resources.h"

namespace fm {

TBitmap LoadLogoPicture() {
  const TResourceStream logo("LOGO", "BITMAP");
  return TBitmap::FromBmp(logo.Memory(), logo.Size());
}

}  // namespace fm
