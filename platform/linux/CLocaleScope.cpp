// The "C" locale for this thread through a locale object of its own
// (newlocale, uselocale): the process's locale is never touched.
#include "platform/CLocaleScope.h"

#include <locale.h>

namespace fm {

struct CLocaleScope::Saved {
  locale_t c = static_cast<locale_t>(0);
  locale_t previous = static_cast<locale_t>(0);
};

CLocaleScope::CLocaleScope() : saved_(std::make_unique<Saved>()) {
  saved_->c = ::newlocale(LC_NUMERIC_MASK, "C", static_cast<locale_t>(0));
  if (saved_->c != static_cast<locale_t>(0)) saved_->previous = ::uselocale(saved_->c);
}

CLocaleScope::~CLocaleScope() {
  if (saved_->c != static_cast<locale_t>(0)) {
    ::uselocale(saved_->previous);
    ::freelocale(saved_->c);
  }
}

}  // namespace fm
