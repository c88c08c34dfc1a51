// The "C" locale on Windows: the C runtime's locale, made this thread's own
// for the while (_configthreadlocale), then put back.
#include "platform/CLocaleScope.h"

#include <locale.h>

#include <string>

namespace fm {

struct CLocaleScope::Saved {
  int mode = 0;
  std::string previous;
};

CLocaleScope::CLocaleScope() : saved_(std::make_unique<Saved>()) {
  saved_->mode = ::_configthreadlocale(_ENABLE_PER_THREAD_LOCALE);
  if (const char* current = ::setlocale(LC_NUMERIC, nullptr)) saved_->previous = current;
  ::setlocale(LC_NUMERIC, "C");
}

CLocaleScope::~CLocaleScope() {
  if (!saved_->previous.empty()) ::setlocale(LC_NUMERIC, saved_->previous.c_str());
  ::_configthreadlocale(saved_->mode);
}

}  // namespace fm
