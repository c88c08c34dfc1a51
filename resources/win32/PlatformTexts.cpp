// The texts only Windows shows: the advice when another program holds the
// indicator.
#include "resources/TextTable.h"

namespace fm {
namespace {

constexpr TextTableEntry kTexts[] = {
    // Where the system gives access to the indicator without a rule of ours
    // (Windows), a refused open means another program holds it.
    {"IDS_131",
     "Индикатор занят другой программой. Закройте программу, которая работает с индикатором, "
     "или отключите индикатор и подключите его заново.",
     "The indicator is in use by another program. Close the program that works with the "
     "indicator, or unplug the indicator and plug it in again."},
};

}  // namespace

std::span<const TextTableEntry> PlatformTexts() { return kTexts; }

}  // namespace fm
