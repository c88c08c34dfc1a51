// The hidden logo form.
#include "app/gui/Logo.h"

namespace fm {

TLogoFrm::TLogoFrm(Job& job, QWidget* owner)
    : QWidget(owner, Qt::FramelessWindowHint), Image1(job.logo()), SaveDialog1(job.save_dialog()) {
  setWindowTitle(QStringLiteral("Glacierwind"));
  setFixedSize(Image1.Width(), Image1.Height());
}

}  // namespace fm
