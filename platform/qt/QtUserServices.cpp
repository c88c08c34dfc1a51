// Qt dialogs standing in for the platform's simple message box and save dialog.
#include "platform/qt/QtUserServices.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QFileDialog>
#include <QMessageBox>
#include <QUrl>

namespace fm {

void QtUserServices::ShowMessage(const std::string& text) {
  QMessageBox box(QMessageBox::NoIcon, QCoreApplication::applicationName(),
                  QString::fromStdString(text), QMessageBox::Ok);
  box.exec();
}

bool QtUserServices::ExecuteSaveDialog(TSaveDialog& dialog) {
  // "Adobe PDF (*.PDF)|*.PDF" becomes Qt's "Adobe PDF (*.PDF)".
  const QString filter = QString::fromStdString(dialog.Filter.substr(0, dialog.Filter.find('|')));
  QFileDialog box(nullptr, QString(), QString(), filter);
  box.setAcceptMode(QFileDialog::AcceptSave);
  box.setFileMode(QFileDialog::AnyFile);
  box.setDefaultSuffix(QString::fromStdString(dialog.DefaultExt));
  box.selectFile(QString::fromStdString(dialog.FileName));
  if (box.exec() != QDialog::Accepted || box.selectedFiles().isEmpty()) return false;
  dialog.FileName = box.selectedFiles().constFirst().toStdString();
  return true;
}

void QtUserServices::OpenDocument(const std::string& path) {
  QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(path)));
}

}  // namespace fm
