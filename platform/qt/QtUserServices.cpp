// Qt dialogs standing in for the platform's simple message box and save dialog.
#include "platform/qt/QtUserServices.h"

#include <QDir>
#include <QEventLoop>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QSettings>
#include <QSpacerItem>
#include <QStandardPaths>
#include <QTimer>
#include <filesystem>
#include <memory>

#include "platform/EscapeControl.h"
#include "platform/PdfViewer.h"

namespace fm {
namespace {

// Every window of the program carries this title.
const QString kTitle = QStringLiteral("Frostmark-MU");
const QString kSaveFolderKey = QStringLiteral("SaveDialog/Folder");
constexpr int kMinimumMessageWidth = 300;
constexpr std::chrono::milliseconds kViewerPollInterval{20};

// ~/.config/frostmark/frostmark.conf and nothing else; none when that name
// holds something other than a regular file: reading a FIFO there would block
// the window, and writing would replace it.
std::unique_ptr<QSettings> UserSettings() {
  const QString path = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
                       QStringLiteral("/frostmark/frostmark.conf");
  const QFileInfo file(path);
  if ((file.exists() || file.isSymLink()) && !file.isFile()) return nullptr;
  return std::make_unique<QSettings>(path, QSettings::IniFormat);
}

QString StartFolder() {
  const std::unique_ptr<QSettings> settings = UserSettings();
  const QString candidates[] = {
      settings ? settings->value(kSaveFolderKey).toString() : QString(),
      QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation),
  };
  for (const QString& folder : candidates) {
    if (!folder.isEmpty() && QFileInfo(folder).isDir()) return folder;
  }
  return QDir::currentPath();
}

// Once the dialog is up and has its size, puts its middle over the window's:
// Qt's own placement guesses the frame of a borderless parent wrong.
void CentreOn(QDialog& dialog, const QWidget* window) {
  if (!window) return;
  QTimer::singleShot(0, &dialog, [&dialog, window] {
    QRect frame = dialog.frameGeometry();
    frame.moveCenter(window->frameGeometry().center());
    dialog.move(frame.topLeft());
  });
}

}  // namespace

void QtUserServices::ShowMessage(const std::string& text) {
  ShowBox(QMessageBox::NoIcon, QString::fromStdString(text), QString());
}

void QtUserServices::ShowVerdict(const std::string& text, VerdictMark mark, const std::string& path,
                                 const std::string& details) {
  // The name from outside may not add a line or drive the display.
  std::string below = EscapeControl(std::filesystem::path(path).filename().string());
  if (!details.empty()) below += "\n" + details;
  const QMessageBox::Icon icon = mark == VerdictMark::kValid     ? QMessageBox::Information
                                 : mark == VerdictMark::kCaution ? QMessageBox::Warning
                                                                 : QMessageBox::Critical;
  ShowBox(icon, QString::fromStdString(text), QString::fromStdString(below));
}

void QtUserServices::ShowBox(QMessageBox::Icon icon, const QString& text, const QString& detail) {
  QMessageBox box(icon, kTitle, text, QMessageBox::Ok, window_);
  // A message may name a file: its name is shown as it is, never as markup.
  box.setTextFormat(Qt::PlainText);
  box.setInformativeText(detail);
  // The lines below the text too: Qt would take a name like "<b>x</b>.pdf" for markup.
  if (auto* below = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel"))) {
    below->setTextFormat(Qt::PlainText);
  }
  // Wide enough for the window manager to show the whole title.
  if (auto* grid = qobject_cast<QGridLayout*>(box.layout())) {
    grid->addItem(
        new QSpacerItem(kMinimumMessageWidth, 0, QSizePolicy::Minimum, QSizePolicy::Fixed),
        grid->rowCount(), 0, 1, grid->columnCount());
  }
  CentreOn(box, window_);
  box.exec();
}

bool QtUserServices::ExecuteSaveDialog(TSaveDialog& dialog) {
  // "Adobe PDF (*.PDF)|*.PDF" becomes Qt's "Adobe PDF (*.PDF)".
  const QString filter = QString::fromStdString(dialog.Filter.substr(0, dialog.Filter.find('|')));
  QFileDialog box(window_, kTitle, QString(), filter);
  box.setAcceptMode(QFileDialog::AcceptSave);
  box.setFileMode(QFileDialog::AnyFile);
  box.setDefaultSuffix(QString::fromStdString(dialog.DefaultExt));
  // A bare proposed name goes into the start folder; a path (the dialog shown
  // again after a failed save) stays where it was.
  const QString name = QFile::decodeName(QByteArray::fromStdString(dialog.FileName));
  box.selectFile(QFileInfo(name).isAbsolute() ? name : QDir(StartFolder()).filePath(name));
  CentreOn(box, window_);
  if (box.exec() != QDialog::Accepted || box.selectedFiles().isEmpty()) return false;
  const QString chosen = box.selectedFiles().constFirst();
  if (const auto settings = UserSettings()) {
    settings->setValue(kSaveFolderKey, QFileInfo(chosen).absolutePath());
  }
  dialog.FileName = QFile::encodeName(chosen).toStdString();
  return true;
}

std::vector<std::string> QtUserServices::ExecuteOpenDialog(const TOpenDialog& dialog) {
  // "Adobe PDF (*.PDF)|*.PDF" becomes "Adobe PDF (*.PDF *.pdf)": a file name's
  // case counts here, and a report saved elsewhere may end in either.
  const std::size_t bar = dialog.Filter.find('|');
  const QString pattern = QString::fromStdString(dialog.Filter.substr(bar + 1));
  QString description = QString::fromStdString(dialog.Filter.substr(0, bar));
  description.truncate(description.indexOf(QStringLiteral(" (")));
  const QString filter = description + QStringLiteral(" (") + pattern + QLatin1Char(' ') +
                         pattern.toLower() + QLatin1Char(')');
  QFileDialog box(window_, QString::fromStdString(dialog.Title), StartFolder(), filter);
  box.setAcceptMode(QFileDialog::AcceptOpen);
  box.setFileMode(QFileDialog::ExistingFiles);
  CentreOn(box, window_);
  std::vector<std::string> chosen;
  if (box.exec() != QDialog::Accepted) return chosen;
  for (const QString& file : box.selectedFiles())
    chosen.push_back(QFile::encodeName(file).toStdString());
  return chosen;
}

bool QtUserServices::OpenDocument(const std::string& path) {
  // The window keeps drawing and answering while the desktop is asked, and a
  // desktop that never answers is given up on after the time limit.
  std::future<bool> launched = StartPdfViewer(path);
  QEventLoop loop;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
    if (launched.wait_for(std::chrono::seconds(0)) == std::future_status::ready) loop.quit();
  });
  QTimer::singleShot(kPdfViewerTimeLimit, &loop, &QEventLoop::quit);
  poll.start(kViewerPollInterval);
  loop.exec();
  return launched.wait_for(std::chrono::seconds(0)) == std::future_status::ready && launched.get();
}

}  // namespace fm
