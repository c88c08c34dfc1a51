// Showing a saved report in the user's PDF viewer. The desktop is asked through
// GIO for its PDF applications in its own order (the user's default first);
// this program's own entries are passed over, since a report handed to one of
// them would be validated instead of shown.
// Seam: backends in platform/linux/, platform/win32/.
#pragma once

#include <chrono>
#include <future>
#include <string>
#include <string_view>

namespace fm {

// The longest a front end waits for the viewer to be started; past it the user
// is told where the report is, as when there is no viewer.
inline constexpr std::chrono::seconds kPdfViewerTimeLimit{5};

// True for the desktop entries (e.g. "frostmark.desktop") this program installs.
bool IsOwnDesktopEntry(std::string_view entry);

// Starts the first PDF application of the desktop that is not this program's
// with the file (path made absolute) and returns without waiting for it to
// end. true: one was started. false: the desktop lists none, GIO gave no
// answer, or none of them could be started. Blocks while GIO reads the
// desktop's entries and starts the program; see StartPdfViewer.
bool LaunchPdfViewer(const std::string& path);

// LaunchPdfViewer on a thread of its own, whose result the future gets. The
// thread is detached: a lookup that never ends holds up nobody, as long as the
// caller waits on the future with a time limit (kPdfViewerTimeLimit).
std::future<bool> StartPdfViewer(const std::string& path);

}  // namespace fm
