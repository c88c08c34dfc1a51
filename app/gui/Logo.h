// TLogoFrm: a form that is created but never shown. It holds the vendor logo
// drawn into every report and the settings of the report's save dialog.
#pragma once

#include <QWidget>

#include "app/LogoPicture.h"

namespace fm {

class TLogoFrm final : public QWidget {
 public:
  explicit TLogoFrm(QWidget* owner = nullptr);

  TBitmap Image1;
  TSaveDialog SaveDialog1;
};

}  // namespace fm
