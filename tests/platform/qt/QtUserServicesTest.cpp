// The GUI's save dialog under Qt's offscreen platform: where it starts, and that
// it remembers the folder saved to, in settings kept in a scratch folder.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <cstdlib>
#include <filesystem>

#include "platform/qt/QtUserServices.h"
#include "support/ScratchDir.h"

namespace fm {
namespace {

namespace fs = std::filesystem;

TEST(QtSaveDialog, StartsWhereTheUserSavedLastElseInDocumentsElseHere) {
  const test::ScratchDir scratch;
  const fs::path& home = scratch.path();
  fs::create_directories(home / "Documents");
  fs::create_directories(home / "reports");
  ::setenv("HOME", home.c_str(), 1);
  ::setenv("XDG_CONFIG_HOME", (home / "config").c_str(), 1);
  fs::current_path(home);

  int argc = 1;
  char name[] = "frostmark";
  char* argv[] = {name, nullptr};
  QApplication application(argc, argv);
  QtUserServices user;

  // Shows the dialog with a proposed name; reports the folder it started in
  // and answers with `answer` (empty: cancel).
  const auto save = [&](const fs::path& answer) {
    QString started_in;
    QTimer::singleShot(100, [&] {
      auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
      ASSERT_NE(dialog, nullptr);
      started_in = dialog->directory().absolutePath();
      if (answer.empty()) {
        dialog->reject();
        return;
      }
      dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))
          ->setText(QString::fromStdString(answer));
      dialog->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"))
          ->button(QDialogButtonBox::Save)
          ->click();
    });
    TSaveDialog dialog{"ab1c-07", "pdf", "Adobe PDF (*.PDF)|*.PDF"};
    const bool saved = user.ExecuteSaveDialog(dialog);
    EXPECT_EQ(saved, !answer.empty());
    if (saved) {
      EXPECT_EQ(dialog.FileName, answer.string());
    }
    return started_in.toStdString();
  };

  EXPECT_EQ(save({}), (home / "Documents").string()) << "first run: Documents";
  EXPECT_EQ(save({}), (home / "Documents").string()) << "cancelled: nothing remembered";
  EXPECT_EQ(save(home / "reports" / "first.pdf"), (home / "Documents").string());
  EXPECT_EQ(save({}), (home / "reports").string()) << "the folder saved to last";
  fs::remove_all(home / "reports");
  EXPECT_EQ(save({}), (home / "Documents").string()) << "that folder is gone";
  fs::remove_all(home / "Documents");
  EXPECT_EQ(save({}), home.string()) << "no Documents folder: the current one";

  fs::current_path(fs::temp_directory_path());
}

}  // namespace
}  // namespace fm
