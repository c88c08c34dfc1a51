// Numbers formatted in the "C" locale on this thread only: the GUI library may
// have set the process-wide locale to the user's, and other threads must keep
// theirs while a report is built.
// Seam: backends in platform/linux/, platform/win32/.
#pragma once

#include <memory>

namespace fm {

// While it lives, the C library formats and reads numbers on this thread as
// the "C" locale does (a '.' decimal point); the thread's own locale returns
// after it.
class CLocaleScope {
 public:
  CLocaleScope();
  ~CLocaleScope();
  CLocaleScope(const CLocaleScope&) = delete;
  CLocaleScope& operator=(const CLocaleScope&) = delete;

 private:
  struct Saved;  // what the backend puts back
  std::unique_ptr<Saved> saved_;
};

}  // namespace fm
