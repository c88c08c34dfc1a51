// The logo and save-dialog settings, shared by the GUI's LogoFrm and the
// command line (which has no forms).
#include "app/LogoPicture.h"

#include "platform/Resources.h"

namespace fm {

TBitmap LoadLogoPicture() {
  const TResourceStream logo("LOGO", "BITMAP");
  return TBitmap::FromBmp(logo.Memory(), logo.Size());
}

TSaveDialog MakeReportSaveDialog() { return TSaveDialog{"", "pdf", "Adobe PDF (*.PDF)|*.PDF"}; }

}  // namespace fm
