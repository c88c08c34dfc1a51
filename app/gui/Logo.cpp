// The hidden logo form.
#include "app/gui/Logo.h"

#include "app/LogoPicture.h"
#include "app/ReportSaveDialog.h"

namespace fm {

// Loads the logo and the save dialog's settings, then fixes the form's size to that of the
// picture.
TLogoFrm::TLogoFrm(QWidget* owner)
    : QWidget(owner, Qt::FramelessWindowHint),
      Image1(LoadLogoPicture()),
      SaveDialog1(MakeReportSaveDialog()) {
  setWindowTitle(QStringLiteral("Glacierwind"));
  setFixedSize(Image1.Width(), Image1.Height());
}

}  // namespace fm
