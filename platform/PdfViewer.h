// Which program the desktop shows a PDF with. This program's own desktop entries
// take PDFs too (to validate a report dropped on them), so a saved report must
// never be handed to the desktop's opener when one of them would get it: the
// report would be validated instead of shown.
#pragma once

#include <string>
#include <string_view>

namespace fm {

// The desktop entry (e.g. "org.gnome.Evince.desktop") the desktop opens a PDF
// with, as `xdg-mime query default application/pdf` names it; empty when none
// is set up or xdg-mime cannot be run.
std::string DefaultPdfHandler();

// True for the desktop entries this program installs.
bool IsOwnDesktopEntry(std::string_view entry);

// True when the desktop would show a PDF in another program than this one.
bool PdfViewerAvailable();

}  // namespace fm
