// Keeping a window off the taskbar: for a busy window that the program's dialogs
// stand in for there.
#pragma once

class QWidget;

namespace fm {

// Asks the window manager to show no taskbar entry for the top-level window
// (X11: the _NET_WM_STATE_SKIP_TASKBAR state, set before the window is first
// shown). Does nothing on other window systems.
void KeepOffTaskbar(QWidget& window);

}  // namespace fm
