// TLogoFrm: a form that is created but never shown. It holds the vendor logo
// drawn into every report and the settings of the report's save dialog.
#pragma once

#include <QWidget>

#include "platform/Bitmap.h"
#include "platform/UserServices.h"

namespace fm {

class TLogoFrm final : public QWidget {
 public:
  explicit TLogoFrm(QWidget* owner = nullptr);

  // The same picture and settings as the job's report uses (LoadLogoPicture,
  // MakeReportSaveDialog).
  const TBitmap Image1;
  TSaveDialog SaveDialog1;
};

}  // namespace fm
