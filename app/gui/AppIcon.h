// The program's icon, the frost crystal of the menu entry, for its windows and
// so for the taskbar.
#pragma once

#include <QIcon>

namespace fm {

// The installed theme's "frostmark" icon where the theme has one Qt can read,
// else the same crystal drawn here.
QIcon ApplicationIcon();

}  // namespace fm
