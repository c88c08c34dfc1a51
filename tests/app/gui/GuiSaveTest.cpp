// No lost report in the GUI: when the chosen file cannot be written, the
// message names it and why, then the save dialog comes back in the same run and
// the report goes where the user chooses next. Driven like a user under Qt's
// offscreen platform: the name typed into the dialog, the message acknowledged.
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

#include "app/Job.h"
#include "app/gui/Logo.h"
#include "app/gui/Main.h"
#include "platform/qt/QtUserServices.h"
#include "platform/qt/QtWindowThread.h"
#include "seal/Validate.h"
#include "sim/SimulatedBus.h"
#include "support/FixedLocaleClock.h"
#include "support/ScratchDir.h"

namespace fm {
namespace {

namespace fs = std::filesystem;

TEST(GuiSave, AFailedSaveShowsTheMessageThenTheDialogAgain) {
  const test::ScratchDir dir;
  const std::string unwritable = (dir / "gone" / "report.pdf").string();  // its folder is missing
  const std::string second = (dir / "second choice.pdf").string();
  // A home of its own: the dialog starts in its Documents, and the folder saved
  // to is remembered in its settings, not in the user's.
  fs::create_directories(dir / "Documents");
  ::setenv("HOME", dir.path().c_str(), 1);
  ::setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);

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

  TWorkerFrm form(job);
  TLogoFrm logo;
  form.show();
  user_at_the_screen.start();
  // A hung program fails the test instead of the whole run.
  QTimer::singleShot(30000, [] { QApplication::exit(99); });
  EXPECT_EQ(QApplication::exec(), 0);

  ASSERT_EQ(proposed.size(), 2u) << "the dialog came back once";
  EXPECT_EQ(proposed[0], "b4e1-14");  // the report number, proposed as the name
  EXPECT_EQ(started_in[0].toStdString(), (dir / "Documents").string());
  // The offscreen platform opens no viewer, so the saved path is shown.
  EXPECT_EQ(messages, (std::vector<QString>{
                          QString::fromStdString("The report could not be saved to " + unwritable +
                                                 ": No such file or directory"),
                          QString::fromStdString("The report was saved as " + second +
                                                 ". Open it with a PDF viewer.")}));
  const JobOutcome outcome = job.Wait();
  EXPECT_EQ(outcome.result_code, kResultReport);
  EXPECT_EQ(outcome.report.status, SaveOutcome::Status::kSaved);
  EXPECT_EQ(outcome.report.path, second);
  EXPECT_TRUE(ValidateReportFile(second));
  EXPECT_FALSE(fs::exists(dir / "gone"));
  std::ifstream settings(dir / "config" / "frostmark" / "frostmark.conf");
  const std::string remembered((std::istreambuf_iterator<char>(settings)), {});
  EXPECT_NE(remembered.find("Folder=" + dir.path().string() + "\n"), std::string::npos)
      << remembered;
}

}  // namespace
}  // namespace fm
