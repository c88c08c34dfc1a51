// The GUI on a virtual display with a real window manager (Xvfb and icewm), used
// as a person uses it: the start-up of the program itself, the verdict answered
// with a mouse click on the OK button, and what the window manager and the
// screen show meanwhile; the reports picked in the open-file dialog.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>

#include "app/gui/GuiStartup.h"
#include "app/gui/Main.h"
#include "signature/SignReport.h"
#include "support/QStringPrinter.h"
#include "support/RunCommand.h"
#include "support/ScratchDesktop.h"
#include "support/ScratchDir.h"
#include "support/SealTestDocument.h"
#include "support/VirtualDesktop.h"
#include "support/signing/SignTestSupport.h"

namespace fm {
namespace {

// Reads of one file held until the test lets them go, so that the program is
// busy validating for exactly as long as the test looks at it, however fast
// the machine reads. The reads below stand in for the C library's in this
// program and pass every other read on.
struct HeldReads {
  std::mutex mutex;
  std::condition_variable released;
  std::atomic<bool> holding{false};
  dev_t device = 0;
  ino_t inode = 0;

  void Hold(const std::filesystem::path& file) {
    struct stat st {};
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    const std::lock_guard<std::mutex> lock(mutex);
    device = st.st_dev;
    inode = st.st_ino;
    holding = true;
  }
  void LetGo() {
    {
      const std::lock_guard<std::mutex> lock(mutex);
      holding = false;
    }
    released.notify_all();
  }
  void WaitIfHeld(int fd) {
    struct stat st {};
    if (!holding || ::fstat(fd, &st) != 0) return;
    std::unique_lock<std::mutex> lock(mutex);
    released.wait(lock, [&] { return !holding || st.st_dev != device || st.st_ino != inode; });
  }
} held_reads;

}  // namespace
}  // namespace fm

extern "C" ssize_t read(int fd, void* buffer, size_t count) {
  using Read = ssize_t (*)(int, void*, size_t);
  static const auto next = reinterpret_cast<Read>(::dlsym(RTLD_NEXT, "read"));
  fm::held_reads.WaitIfHeld(fd);
  return next(fd, buffer, count);
}

// Reads at an offset, under both of the C library's names for them.
extern "C" ssize_t pread64(int fd, void* buffer, size_t count, off64_t offset) {
  using Read = ssize_t (*)(int, void*, size_t, off64_t);
  static const auto next = reinterpret_cast<Read>(::dlsym(RTLD_NEXT, "pread64"));
  fm::held_reads.WaitIfHeld(fd);
  return next(fd, buffer, count, offset);
}

extern "C" ssize_t pread(int fd, void* buffer, size_t count, off_t offset) {
  return pread64(fd, buffer, count, offset);
}

namespace fm {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// What the person at the screen saw. Filled on the window thread by the
// watcher, read by the test once the program has ended.
struct Observation {
  QString text, informative, title;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  std::string disc_state;                 // _NET_WM_STATE of the disc window
  bool box_above_disc = false;            // in the window manager's stacking order
  QRgb disc_middle = 0, disc_corner = 0;  // on the screen, the last look before the box
  int pictures = 0;                       // of the disc before the box
  int distinct_rings = 0;                 // different pictures of the disc before the box
  double longest_still = 0;               // seconds, the longest the disc's picture stayed the same
  double seconds_to_box = 0;
  bool clicked = false;
  bool closed_otherwise = false;  // the click did not close it: the test did
};

Observation* observation = nullptr;

QRgb PixelAt(const QImage& image, int x, int y) { return image.pixel(x, y) & 0xffffff; }

TWorkerFrm* Disc() {
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    if (auto* disc = dynamic_cast<TWorkerFrm*>(widget); disc && disc->isVisible()) return disc;
  }
  return nullptr;
}

// True once the window manager has the box in its stacking order and the X
// server shows it where the program put it: only then does a click land on its
// button (a busy machine is slow at both).
bool WhereTheProgramPutIt(const QWidget& box) {
  const std::string id = QString::asprintf("0x%llx", qulonglong(box.winId())).toStdString();
  const std::string stacking = test::RunCommand("xprop -root _NET_CLIENT_LIST_STACKING").out;
  if (stacking.find(id) == std::string::npos) return false;
  const std::string info = test::RunCommand("xwininfo -id " + id).out;
  const auto value = [&](const std::string& label) {
    const std::size_t at = info.find(label);
    return at == std::string::npos ? -1 : std::atoi(info.c_str() + at + label.size());
  };
  const QPoint origin = box.mapToGlobal(QPoint(0, 0));
  return value("Absolute upper-left X:") == origin.x() &&
         value("Absolute upper-left Y:") == origin.y();
}

// Looks at the screen every 50 ms like a person would, and answers the
// message box with the mouse once it is where the program put it.
void WatchTheScreen() {
  const Clock::time_point start = Clock::now();
  auto* timer = new QTimer(QCoreApplication::instance());
  auto last_ring = std::make_shared<QImage>();
  auto last_change = std::make_shared<Clock::time_point>();
  auto box_seen_at = std::make_shared<Clock::time_point>();
  timer->setInterval(50);
  QObject::connect(timer, &QTimer::timeout, [=] {
    Observation& seen = *observation;
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box) {
      if (TWorkerFrm* disc = Disc(); disc && !seen.clicked) {
        const QImage ring = disc->screen()->grabWindow(0, disc->x(), disc->y(), 76, 76).toImage();
        const Clock::time_point now = Clock::now();
        if (ring != *last_ring) {
          ++seen.distinct_rings;
          *last_change = now;
        }
        seen.longest_still =
            std::max(seen.longest_still, std::chrono::duration<double>(now - *last_change).count());
        *last_ring = ring;
        seen.disc_middle = PixelAt(ring, 38, 38);
        seen.disc_corner = PixelAt(ring, 1, 1);
        // Two seconds' worth of looking, then a held validation may end.
        if (++seen.pictures == 40) held_reads.LetGo();
      }
      return;
    }
    if (seen.clicked) {
      // The click did not reach the button: end the run all the same.
      if (Clock::now() - *box_seen_at > std::chrono::seconds(3)) {
        seen.closed_otherwise = true;
        box->accept();
      }
      return;
    }
    if (box_seen_at->time_since_epoch().count() == 0) {
      *box_seen_at = Clock::now();
      seen.seconds_to_box = std::chrono::duration<double>(*box_seen_at - start).count();
      return;
    }
    if (!WhereTheProgramPutIt(*box)) return;

    seen.text = box->text();
    seen.informative = box->informativeText();
    seen.title = box->windowTitle();
    seen.icon = box->icon();
    if (TWorkerFrm* disc = Disc()) {
      seen.disc_state =
          test::RunCommand("xprop -id " + std::to_string(disc->winId()) + " _NET_WM_STATE").out;
      // Bottom to top: "_NET_CLIENT_LIST_STACKING(WINDOW): window id # 0x..., 0x..."
      const std::string stacking = test::RunCommand("xprop -root _NET_CLIENT_LIST_STACKING").out;
      const auto at = [&](WId id) {
        return stacking.find(QString::asprintf("0x%llx", qulonglong(id)).toStdString());
      };
      seen.box_above_disc = at(disc->winId()) != std::string::npos &&
                            at(box->winId()) != std::string::npos &&
                            at(box->winId()) > at(disc->winId());
    }
    QAbstractButton* ok = box->button(QMessageBox::Ok);
    const QPoint centre = ok->mapToGlobal(ok->rect().center());
    seen.clicked = true;
    *box_seen_at = Clock::now();
    test::RunCommand("xdotool mousemove --sync " + std::to_string(centre.x()) + " " +
                     std::to_string(centre.y()) + " click 1");
  });
  timer->start();
  // A hung program fails the test instead of the whole run.
  QTimer::singleShot(std::chrono::minutes(2), [] {
    held_reads.LetGo();
    QApplication::exit(99);
  });
}

// A message box as the user read it.
struct Box {
  QString text, informative;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  bool operator==(const Box&) const = default;
};
void PrintTo(const Box& box, std::ostream* out) {
  *out << '{' << box.text.toStdString() << " | " << box.informative.toStdString() << " | "
       << box.icon << '}';
}

// A user who picks reports in the open-file dialog (or cancels it when there
// are none to pick) and reads every box to the end. Filled on the window
// thread, read by the test once the program has ended.
struct Picking {
  QString folder;  // where the reports are
  QString names;   // typed into the dialog's name field; empty: Cancel
  int dialogs = 0;
  QString title;
  QStringList filters;
  QFileDialog::FileMode mode = QFileDialog::AnyFile;
  std::vector<Box> boxes;
};

Picking* picking = nullptr;

void PickAndRead() {
  auto* timer = new QTimer(QCoreApplication::instance());
  timer->setInterval(50);
  QObject::connect(timer, &QTimer::timeout, [] {
    Picking& user = *picking;
    QWidget* modal = QApplication::activeModalWidget();
    if (auto* dialog = qobject_cast<QFileDialog*>(modal)) {
      ++user.dialogs;
      user.title = dialog->windowTitle();
      user.filters = dialog->nameFilters();
      user.mode = dialog->fileMode();
      auto* buttons = dialog->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
      auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
      if (buttons == nullptr || name == nullptr) {
        dialog->reject();
        return;
      }
      if (user.names.isEmpty()) {
        buttons->button(QDialogButtonBox::Cancel)->click();
        return;
      }
      dialog->setDirectory(user.folder);
      name->setText(user.names);
      buttons->button(QDialogButtonBox::Open)->click();
    } else if (auto* box = qobject_cast<QMessageBox*>(modal)) {
      user.boxes.push_back({box->text(), box->informativeText(), box->icon()});
      box->button(QMessageBox::Ok)->click();
    }
  });
  timer->start();
  QTimer::singleShot(std::chrono::minutes(2), [] { QApplication::exit(99); });
}

// Once per process (Qt keeps its start-up routines for every application made
// later): the user each test has asked for.
void StartTheUser() {
  QTimer::singleShot(0, [] {
    if (observation) WatchTheScreen();
    if (picking) PickAndRead();
  });
}

class Desktop : public ::testing::Test {
 protected:
  void SetUp() override {
    // Only a machine without the programs skips; one that has them and cannot
    // start them is broken.
    if (const std::string missing = test::VirtualDesktop::Missing(); !missing.empty()) {
      GTEST_SKIP() << "not installed here: " << missing;
    }
    ASSERT_TRUE(desktop_.Ready()) << desktop_.Problem();
    ::setenv("QT_QPA_PLATFORM", "xcb", 1);
    static const bool user_added = (qAddPreRoutine(&StartTheUser), true);
    (void)user_added;
    observation = &seen_;
  }
  void TearDown() override {
    observation = nullptr;
    picking = nullptr;
    held_reads.LetGo();
  }

  // Runs the program as started from a file manager or the menu: frostmark ARGUMENTS.
  static int RunProgram(std::vector<std::string> arguments) {
    std::vector<char*> argv;
    std::string program = "frostmark";
    argv.push_back(program.data());
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    return RunGui(static_cast<int>(argv.size() - 1), argv.data(), nullptr, {"frostmark", {}});
  }
  static int RunProgram(const std::string& report) {
    return RunProgram(std::vector<std::string>{report});
  }

  // The same with the picking user instead of the one who clicks the box.
  int RunPicking(Picking& user, std::vector<std::string> arguments) {
    observation = nullptr;
    picking = &user;
    const int status = RunProgram(std::move(arguments));
    picking = nullptr;
    return status;
  }

  const test::ScratchDesktop folders_;
  test::VirtualDesktop desktop_;
  Observation seen_;
};

TEST_F(Desktop, TheVerdictIsAnsweredWithTheMouseAndTheProgramEnds) {
  EXPECT_EQ(RunProgram("/nonexistent/report.pdf"), 0);
  EXPECT_EQ(seen_.text, "The report is invalid!");
  EXPECT_EQ(seen_.icon, QMessageBox::Critical);
  EXPECT_EQ(seen_.informative, "report.pdf\nThe file was not found.");
  EXPECT_EQ(seen_.title, "Frostmark-MU");
  EXPECT_TRUE(seen_.clicked);
  EXPECT_FALSE(seen_.closed_otherwise) << "the click at the OK button did not close the box";
  EXPECT_TRUE(seen_.box_above_disc);
  EXPECT_EQ(seen_.disc_state.find("ABOVE"), std::string::npos) << seen_.disc_state;
}

TEST_F(Desktop, AReportWithANameInALegacyEncodingIsValid) {
  // "Отчет \xFF\xFE.pdf" in Windows-1251: not UTF-8, as a file manager hands
  // it over from an old archive.
  const test::ScratchDir scratch;
  const std::string report =
      scratch.Write("\xCE\xF2\xF7\xE5\xF2 \xFF\xFE.pdf", test::MakeSealedDocument());

  EXPECT_EQ(RunProgram(report), 0);
  EXPECT_EQ(seen_.text, "Validation successfull!");
  EXPECT_EQ(seen_.icon, QMessageBox::Information);
  EXPECT_TRUE(seen_.informative.endsWith(".pdf")) << seen_.informative.toStdString();
  EXPECT_FALSE(seen_.closed_otherwise);
}

// A sound seal with a signature nobody here trusts: the verdict stands, the
// signature's state beneath it, a warning icon, the signer quoted below.
TEST_F(Desktop, AnUntrustedSignatureIsACautionBeneathTheVerdict) {
  const test::ScratchDir scratch;
  const std::string report = scratch.Write(
      "signed.pdf", SignSealedReport(test::MakeSealedReport(), test::TestSigner(), 1797000000));

  EXPECT_EQ(RunProgram(report), 0);
  EXPECT_TRUE(seen_.text.startsWith("Validation successfull!\nSignature NOT trusted: "))
      << seen_.text.toStdString();
  EXPECT_EQ(seen_.icon, QMessageBox::Warning);
  EXPECT_TRUE(seen_.informative.startsWith("signed.pdf\n")) << seen_.informative.toStdString();
  EXPECT_TRUE(seen_.informative.contains("\nSigner: \"CN=Cold room 3, O=Frostmark Test\"\n"))
      << seen_.informative.toStdString();
  EXPECT_FALSE(seen_.closed_otherwise);
}

TEST_F(Desktop, TheRingTurnsWhileAFileIsRead) {
  // The file's reads wait until the screen has been looked at for a while.
  const test::ScratchDir scratch;
  const fs::path report = scratch / "large.pdf";
  std::ofstream(report) << "%PDF-1.4\n/Validata (0123456789ABCDEF)\n";
  fs::resize_file(report, std::uintmax_t{1} << 20);
  held_reads.Hold(report);

  EXPECT_EQ(RunProgram(report.string()), 0);
  EXPECT_TRUE(seen_.text.startsWith("The report is invalid!")) << seen_.text.toStdString();
  EXPECT_EQ(seen_.icon, QMessageBox::Critical);
  EXPECT_TRUE(seen_.informative.startsWith("large.pdf\n")) << seen_.informative.toStdString();
  EXPECT_FALSE(seen_.closed_otherwise);
  // A white disc on the desktop, not a square.
  EXPECT_EQ(seen_.disc_middle, 0xffffffu);
  EXPECT_EQ(seen_.disc_corner, test::VirtualDesktop::kBackground);
  // The ring steps every 100 ms while the file is read (a picture is taken
  // every 50 ms): in 40 pictures it is seen turning, and never stands still for
  // long, with room for a busy machine that runs the window thread late.
  EXPECT_GE(seen_.pictures, 40);
  EXPECT_GE(seen_.distinct_rings, 3) << "in " << seen_.seconds_to_box << " s";
  EXPECT_LT(seen_.longest_still, 2.0) << "in " << seen_.seconds_to_box << " s";
}

// The menu's "Validate a report...": the open-file dialog offers PDF files,
// several at once; the two picked get the verdict boxes they get when dropped
// on the program, one after the other.
TEST_F(Desktop, ReportsPickedInTheOpenDialogGetTheVerdictsOfDroppedOnes) {
  const test::ScratchDir scratch;
  const std::vector<unsigned char> sealed = test::MakeSealedDocument();
  std::vector<unsigned char> changed = sealed;
  changed[changed.size() / 2] ^= 0x01;
  const std::string valid_report = scratch.Write("valid.pdf", sealed);
  const std::string changed_report = scratch.Write("changed.pdf", changed);

  Picking dropped;
  EXPECT_EQ(RunPicking(dropped, {valid_report, changed_report}), 0);
  ASSERT_EQ(dropped.boxes.size(), 2u);
  EXPECT_EQ(dropped.boxes[0],
            (Box{"Validation successfull!", "valid.pdf", QMessageBox::Information}));
  EXPECT_EQ(dropped.boxes[1].text, "The report is invalid!");
  EXPECT_TRUE(dropped.boxes[1].informative.startsWith("changed.pdf\n"))
      << dropped.boxes[1].informative.toStdString();
  EXPECT_EQ(dropped.dialogs, 0);

  Picking picked;
  picked.folder = QString::fromStdString(scratch.path().string());
  picked.names = QStringLiteral("\"valid.pdf\" \"changed.pdf\"");
  EXPECT_EQ(RunPicking(picked, {"--pick"}), 0);
  EXPECT_EQ(picked.dialogs, 1);
  EXPECT_EQ(picked.title, "Validate a report");
  EXPECT_EQ(picked.filters, QStringList{"Adobe PDF (*.PDF *.pdf)"});
  EXPECT_EQ(picked.mode, QFileDialog::ExistingFiles);
  EXPECT_EQ(picked.boxes, dropped.boxes);
}

TEST_F(Desktop, ACancelledOpenDialogEndsTheProgramQuietly) {
  Picking user;
  EXPECT_EQ(RunPicking(user, {"--pick"}), 0);
  EXPECT_EQ(user.dialogs, 1);
  EXPECT_TRUE(user.boxes.empty()) << user.boxes[0].text.toStdString();
}

}  // namespace
}  // namespace fm
