// TLogoFrm: a form that is created but never shown. It holds the vendor logo
// drawn into every report and the settings of the report's save dialog.
#pragma once

#include <QWidget>

#include "app/Job.h"

namespace fm {

class TLogoFrm final : public QWidget {
 public:
  // The logo and the save dialog are the job's.
  explicit TLogoFrm(Job& job, QWidget* owner = nullptr);

  const TBitmap& Image1;
  TSaveDialog& SaveDialog1;
};

}  // namespace fm
