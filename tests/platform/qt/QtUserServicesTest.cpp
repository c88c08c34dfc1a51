// The GUI's save dialog under Qt's offscreen platform: where it starts, and that
// it remembers the folder saved to, in settings kept in a scratch folder.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <thread>

#include "platform/qt/QtUserServices.h"
#include "support/ScratchDesktop.h"

namespace fm {
namespace {

namespace fs = std::filesystem;

TEST(QtSaveDialog, StartsWhereTheUserSavedLastElseInDocumentsElseHere) {
  const test::ScratchDesktop desktop;
  const fs::path home = desktop.Home();
  fs::create_directories(home / "reports");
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

  // A FIFO in place of the settings file neither blocks the dialog nor is
  // replaced: the setting is skipped.
  fs::create_directories(home / "Documents");
  fs::create_directories(home / "elsewhere");
  const fs::path conf = desktop.Config() / "frostmark" / "frostmark.conf";
  fs::remove(conf);
  ASSERT_EQ(::mkfifo(conf.c_str(), 0600), 0);
  {
    // Should the FIFO be opened after all, it gets its other end after a
    // while, again and again, so that the test fails instead of hanging.
    std::promise<void> done;
    std::thread unblock([&conf, over = done.get_future()] {
      if (over.wait_for(std::chrono::seconds(20)) == std::future_status::ready) return;
      while (over.wait_for(std::chrono::milliseconds(100)) != std::future_status::ready) {
        const int fd = ::open(conf.c_str(), O_RDWR | O_NONBLOCK);
        char sink[4096];
        while (fd >= 0 && ::read(fd, sink, sizeof sink) > 0) {
        }
        if (fd >= 0) ::close(fd);
      }
    });
    EXPECT_EQ(save(home / "elsewhere" / "r.pdf"), (home / "Documents").string());
    EXPECT_EQ(save({}), (home / "Documents").string());
    done.set_value();
    unblock.join();
  }
  EXPECT_TRUE(fs::is_fifo(conf));

  fs::current_path(fs::temp_directory_path());
}

}  // namespace
}  // namespace fm
