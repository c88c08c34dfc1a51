// What the program asks of the user and the desktop: a message box, the save
// and open dialogs, and opening a document in the user's viewer. GUI: Qt dialogs
// (platform/qt). Command line: HeadlessUserServices. Tests: their own scripted ones.
// Seam: HeadlessUserServices here, backends in platform/qt/, platform/win32/.
#pragma once

#include <string>
#include <vector>

namespace fm {

// The settings of a save dialog, as a form holds them. On a successful Execute,
// FileName holds the chosen path.
struct TSaveDialog {
  std::string FileName;    // proposed name in, chosen path out (UTF-8)
  std::string DefaultExt;  // appended, with a dot, to a chosen name without one
  std::string Filter;      // "Description (*.EXT)|*.EXT"
  // Whether the chosen file may replace an existing one: the GUI's dialog asks
  // the user first; without one (the command line) only when asked to.
  bool ReplaceExisting = true;
};

// How a verdict box is marked: good news, a valid report with a caution (its
// signature is not trusted), or an invalid report.
enum class VerdictMark { kValid, kCaution, kInvalid };

// The settings of a dialog that asks for existing files to open, several at once.
struct TOpenDialog {
  std::string Title;   // UTF-8
  std::string Filter;  // "Description (*.EXT)|*.EXT"
};

class UserServices {
 public:
  virtual ~UserServices() = default;

  // Shows text (UTF-8) with one OK button and returns when the user closed it.
  virtual void ShowMessage(const std::string& text) = 0;

  // Shows the verdict of a report's validation: the text (the verdict, and
  // the signature's state on a line beneath it) as ShowMessage does; where the
  // front end can, with the mark's icon, and below it the report's name (path,
  // the bytes as given) and details (UTF-8 lines: a valid report's number and
  // date, or why it is invalid; who signed it). Without that: ShowMessage of
  // the text.
  virtual void ShowVerdict(const std::string& text, VerdictMark mark, const std::string& path,
                           const std::string& details) {
    (void)mark;
    (void)path;
    (void)details;
    ShowMessage(text);
  }

  // Shows the save dialog. Returns true with dialog.FileName set to the chosen
  // path, or false when the user cancelled (dialog left as it was).
  virtual bool ExecuteSaveDialog(TSaveDialog& dialog) = 0;

  // Shows the open dialog. Returns the chosen files' paths (UTF-8), in the
  // order the dialog gives them; none when the user cancelled. Without a
  // dialog (the command line): none.
  virtual std::vector<std::string> ExecuteOpenDialog(const TOpenDialog& dialog) {
    (void)dialog;
    return {};
  }

  // Starts the user's PDF viewer with the file, waiting for that at most
  // kPdfViewerTimeLimit (platform/PdfViewer.h), never for the viewer to end:
  // true when it was started (or nobody asked for it), false when no viewer
  // other than this program is set up, none could be started or the desktop
  // did not answer in time.
  virtual bool OpenDocument(const std::string& path) = 0;
};

}  // namespace fm
