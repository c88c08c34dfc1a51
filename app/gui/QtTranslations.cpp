// Qt's translations for the run's language.
#include "app/gui/QtTranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>

#include "app/Language.h"

namespace fm {

// Loads the qtbase_ translation named by the language's code and installs it only if loading
// succeeded; loaded_ is true only after both.
QtTranslations::QtTranslations(int language) {
  loaded_ = translator_.load(QStringLiteral("qtbase_") + QLatin1String(LanguageCode(language)),
                             QLibraryInfo::path(QLibraryInfo::TranslationsPath)) &&
            QCoreApplication::installTranslator(&translator_);
}

}  // namespace fm
