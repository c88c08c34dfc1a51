// Qt's own texts (the buttons and labels of its message boxes and file dialog)
// in the run's language, from the translations installed with Qt.
#pragma once

#include <QTranslator>

namespace fm {

class QtTranslations {
 public:
  // Installs the translations of language (kRussian or kEnglish) into the
  // running application until this is destroyed; without them installed Qt's
  // texts stay English.
  explicit QtTranslations(int language);

  bool Loaded() const { return loaded_; }

 private:
  QTranslator translator_;
  bool loaded_ = false;
};

}  // namespace fm
