// No lost report in the GUI: when the chosen file cannot be written, the
// message names it and why, then the save dialog comes back in the same run and
// the report goes where the user chooses next. Driven like a user under Qt's
// offscreen platform: the name typed into the dialog, the message acknowledged,
// on a desktop of its own whose stand-in PDF viewer records what it was given.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <utility>

#include "app/Job.h"
#include "app/gui/Logo.h"
#include "app/gui/Main.h"
#include "platform/qt/QtUserServices.h"
#include "platform/qt/QtWindowThread.h"
#include "seal/Validate.h"
#include "sim/SimulatedBus.h"
#include "support/FixedLocaleClock.h"
#include "support/QStringPrinter.h"
#include "support/ScratchDesktop.h"
#include "support/ScratchDir.h"

namespace fm {
namespace {

namespace fs = std::filesystem;

// The program's windows with the user's timer acting on them, until the job ends;
// a hung program fails the test (99) instead of the whole run.
int RunWithTheUser(Job& job, QTimer& user) {
  TWorkerFrm form(job);
  TLogoFrm logo;
  form.show();
  user.start();
  QTimer::singleShot(30000, [] { QApplication::exit(99); });
  return QApplication::exec();
}

// One desktop for the whole process: GLib reads the XDG folders once. The
// dialog starts in its home's Documents, the folder saved to is remembered in
// its settings, and its one PDF viewer records the report it was given.
class GuiSave : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    desktop_ = new test::ScratchDesktop;
    desktop_->Viewer("viewer");
    desktop_->Handlers("viewer.desktop;");
  }
  static void TearDownTestSuite() { delete std::exchange(desktop_, nullptr); }
  void SetUp() override { fs::remove(desktop_->Record("viewer")); }

  static test::ScratchDesktop* desktop_;
};
test::ScratchDesktop* GuiSave::desktop_ = nullptr;

TEST_F(GuiSave, AFailedSaveShowsTheMessageThenTheDialogAgain) {
  const test::ScratchDir dir;
  const std::string unwritable = (dir / "gone" / "report.pdf").string();  // its folder is missing
  const std::string second = (dir / "second choice.pdf").string();

  int argc = 1;
  char name[] = "frostmark";
  char* argv[] = {name, nullptr};
  QApplication application(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Frostmark-MU"));

  SimulatedBus sim(BuiltinScenario());
  QtWindowThread window;
  QtUserServices user;
  const test::FixedLocaleClock clock;
  Job job(window, user, clock, &sim, ReportRequest({}));

  // The user: types the unwritable name into the first dialog, reads the
  // message, types another name into the dialog that comes back.
  std::vector<QString> proposed, started_in, messages;
  QTimer user_at_the_screen;
  user_at_the_screen.setInterval(20);
  QObject::connect(&user_at_the_screen, &QTimer::timeout, [&] {
    QWidget* modal = QApplication::activeModalWidget();
    if (auto* dialog = qobject_cast<QFileDialog*>(modal)) {
      auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
      ASSERT_NE(edit, nullptr);
      proposed.push_back(edit->text());
      started_in.push_back(dialog->directory().absolutePath());
      edit->setText(QString::fromStdString(proposed.size() == 1 ? unwritable : second));
      auto* buttons = dialog->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
      ASSERT_NE(buttons, nullptr);
      QPushButton* save = buttons->button(QDialogButtonBox::Save);
      ASSERT_TRUE(save != nullptr && save->isEnabled());
      save->click();
    } else if (auto* box = qobject_cast<QMessageBox*>(modal)) {
      messages.push_back(box->text());
      box->accept();
    }
  });

  EXPECT_EQ(RunWithTheUser(job, user_at_the_screen), 0);

  ASSERT_EQ(proposed.size(), 2u) << "the dialog came back once";
  EXPECT_EQ(proposed[0], "b4e1-14");  // the report number, proposed as the name
  EXPECT_EQ(started_in[0].toStdString(), (desktop_->Home() / "Documents").string());
  EXPECT_EQ(
      messages,
      (std::vector<QString>{QString::fromStdString("The report could not be saved to " +
                                                   unwritable + ": No such file or directory")}));
  EXPECT_EQ(desktop_->Started("viewer"), second);
  const JobOutcome outcome = job.Wait();
  EXPECT_EQ(outcome.result_code, kResultReport);
  EXPECT_EQ(outcome.report.status, SaveOutcome::Status::kSaved);
  EXPECT_EQ(outcome.report.path, second);
  EXPECT_TRUE(ValidateReportFile(second));
  EXPECT_FALSE(fs::exists(dir / "gone"));
  std::ifstream settings(desktop_->Config() / "frostmark" / "frostmark.conf");
  const std::string remembered((std::istreambuf_iterator<char>(settings)), {});
  EXPECT_NE(remembered.find("Folder=" + dir.path().string() + "\n"), std::string::npos)
      << remembered;
}

// Saving through symbolic links as a user does: a dangling link is refused,
// naming it, and the dialog comes back; a link to a report asks "replace?",
// and Yes writes the report into the file it names, the link left a link.
TEST_F(GuiSave, ThroughALinkToTheFileItNames) {
  const test::ScratchDir dir;
  fs::create_directories(dir / "kept");
  std::ofstream(dir / "kept" / "target.pdf") << "an older report";
  fs::permissions(dir / "kept" / "target.pdf", fs::perms::owner_read | fs::perms::owner_write);
  fs::create_symlink("kept/target.pdf", dir / "link.pdf");
  fs::create_symlink("nowhere.pdf", dir / "dangling.pdf");

  int argc = 1;
  char name[] = "frostmark";
  char* argv[] = {name, nullptr};
  QApplication application(argc, argv);
  SimulatedBus sim(BuiltinScenario());
  QtWindowThread window;
  QtUserServices user;
  const test::FixedLocaleClock clock;
  Job job(window, user, clock, &sim, ReportRequest({}));

  const std::string choices[] = {(dir / "dangling.pdf").string(), (dir / "link.pdf").string()};
  std::size_t dialogs = 0;
  std::vector<QString> messages;
  QTimer user_at_the_screen;
  user_at_the_screen.setInterval(20);
  QObject::connect(&user_at_the_screen, &QTimer::timeout, [&] {
    QWidget* modal = QApplication::activeModalWidget();
    if (auto* box = qobject_cast<QMessageBox*>(modal)) {
      messages.push_back(box->text());
      // The file dialog's "... already exists. Do you want to replace it?": Yes.
      if (QAbstractButton* yes = box->button(QMessageBox::Yes)) {
        yes->click();
      } else {
        box->accept();
      }
    } else if (auto* dialog = qobject_cast<QFileDialog*>(modal)) {
      if (dialogs >= std::size(choices)) {
        dialog->reject();
        return;
      }
      dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))
          ->setText(QString::fromStdString(choices[dialogs++]));
      // Clicked once this tick is over: the question the click brings up runs
      // a loop of its own, in which this timer must tick again.
      QTimer::singleShot(0,
                         dialog->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"))
                             ->button(QDialogButtonBox::Save),
                         &QAbstractButton::click);
    }
  });

  EXPECT_EQ(RunWithTheUser(job, user_at_the_screen), 0);

  ASSERT_EQ(dialogs, 2u);
  ASSERT_EQ(messages.size(), 2u) << "refused, replace?";
  EXPECT_EQ(messages[0].toStdString(), "The report could not be saved to " + choices[0] +
                                           ": Broken symbolic link to nowhere.pdf");
  EXPECT_NE(messages[1].indexOf(QStringLiteral("already exists")), -1) << messages[1].toStdString();
  const JobOutcome outcome = job.Wait();
  EXPECT_EQ(outcome.report.status, SaveOutcome::Status::kSaved);
  EXPECT_TRUE(fs::is_symlink(dir / "link.pdf"));
  EXPECT_EQ(fs::read_symlink(dir / "link.pdf"), "kept/target.pdf");
  EXPECT_TRUE(ValidateReportFile((dir / "kept" / "target.pdf").string()));
  EXPECT_EQ(fs::status(dir / "kept" / "target.pdf").permissions(),
            fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_TRUE(fs::is_symlink(dir / "dangling.pdf"));
  EXPECT_FALSE(fs::exists(dir / "nowhere.pdf"));
  EXPECT_EQ(desktop_->Started("viewer"), choices[1]);
}

}  // namespace
}  // namespace fm
