// The report command: the program's job on a headless window thread.
#include "cli/CommandReport.h"

#include <unistd.h>

#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <stdexcept>

#include "app/Job.h"
#include "cli/ExitStatus.h"
#include "platform/EscapeControl.h"
#include "platform/HeadlessUserServices.h"
#include "platform/LocaleClock.h"

namespace fm::cli {

namespace {

namespace fs = std::filesystem;

// The paths a signal handler removes: the scratch folder and the report in it.
// A handler can reach nothing else; set only while they exist.
char scratch_folder[PATH_MAX];
char scratch_report[PATH_MAX];
constexpr int kCleanupSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

extern "C" void RemoveScratchAndDie(int signal) {
  if (scratch_report[0] != '\0') ::unlink(scratch_report);
  if (scratch_folder[0] != '\0') ::rmdir(scratch_folder);
  std::signal(signal, SIG_DFL);
  std::raise(signal);
}

// A folder of our own under the temporary folder, where the report for
// standard output is saved (through the same sealed saving as any other)
// before it is copied there. Made only when the report is ready to be saved,
// and gone before it is copied (the copy reads an open descriptor), so that
// neither a reader that stops early nor a signal leaves it behind.
class ScratchFolder {
 public:
  explicit ScratchFolder(const fs::path& parent) {
    const std::string pattern = (parent / "frostmark-cli.XXXXXX").string();
    if (pattern.size() + sizeof "/report.pdf" > sizeof scratch_folder) {
      throw std::runtime_error("its name is too long");
    }
    // A signal that ends the program removes the folder first; one the
    // program was started to ignore stays ignored.
    struct sigaction cleanup {};
    cleanup.sa_handler = RemoveScratchAndDie;
    for (std::size_t i = 0; i < std::size(kCleanupSignals); ++i) {
      ::sigaction(kCleanupSignals[i], nullptr, &previous_[i]);
      if (previous_[i].sa_handler == SIG_DFL) ::sigaction(kCleanupSignals[i], &cleanup, nullptr);
    }
    // Made in the handler's own copy of the name, so that no moment passes
    // between the folder's making and the handler knowing it.
    std::strcpy(scratch_folder, pattern.c_str());
    if (::mkdtemp(scratch_folder) == nullptr) {
      const int error = errno;
      Restore();
      throw std::runtime_error(std::strerror(error));
    }
    path_ = scratch_folder;
    std::strcpy(scratch_report, report().c_str());
  }
  ~ScratchFolder() {
    ::unlink(report().c_str());
    ::rmdir(path_.c_str());
    Restore();
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  std::string report() const { return path_ + "/report.pdf"; }

 private:
  void Restore() {
    for (std::size_t i = 0; i < std::size(kCleanupSignals); ++i) {
      ::sigaction(kCleanupSignals[i], &previous_[i], nullptr);
    }
    scratch_report[0] = scratch_folder[0] = '\0';
  }
  struct sigaction previous_[std::size(kCleanupSignals)]{};
  std::string path_;
};

// The headless services, with the save dialog answered by the report in a
// scratch folder made at that moment.
class StandardOutputServices final : public UserServices {
 public:
  StandardOutputServices(HeadlessUserServices& user, fs::path temporary)
      : user_(user), temporary_(std::move(temporary)) {}

  void ShowMessage(const std::string& text) override { user_.ShowMessage(text); }
  bool OpenDocument(const std::string& path) override { return user_.OpenDocument(path); }
  bool ExecuteSaveDialog(TSaveDialog& dialog) override {
    if (scratch) return false;  // asked again after a failed save: nobody to choose
    try {
      scratch.emplace(temporary_);
    } catch (const std::exception& e) {
      user_.ShowMessage("cannot make a folder in the temporary folder " +
                        EscapeControl(temporary_.string()) + ": " + e.what());
      return false;
    }
    dialog.FileName = scratch->report();
    return true;
  }

  std::optional<ScratchFolder> scratch;

 private:
  HeadlessUserServices& user_;
  const fs::path temporary_;
};

}  // namespace

int RunReport(HidBus& hid, const ReportOptions& options, std::ostream& out, std::ostream& err) {
  const bool to_output = options.output == "-";
  HeadlessUserServices headless(err);
  headless.output = options.output;
  headless.open_documents = options.open;
  std::optional<StandardOutputServices> standard_output;
  if (to_output) {
    // TMPDIR naming no folder is told before the indicator is read.
    std::error_code error;
    const fs::path temporary = fs::temp_directory_path(error);
    if (error) {
      const char* tmpdir = std::getenv("TMPDIR");
      err << "the report cannot be written to standard output: the temporary folder "
          << EscapeControl(tmpdir ? tmpdir : "") << " cannot be used: " << error.message() << '\n';
      return kExitNotWritten;
    }
    standard_output.emplace(headless, temporary);
  }
  UserServices& user = standard_output ? static_cast<UserServices&>(*standard_output) : headless;
  const SystemLocaleClock clock;
  HeadlessJob job(user, clock, &hid, {}, options.language);
  job.job().save_dialog().ReplaceExisting = options.force;
  if (options.device) job.job().SelectIndicator(*options.device);
  const JobOutcome outcome = job.Run();
  // The report for standard output is read from an open descriptor; its
  // scratch folder goes at once.
  std::ifstream report;
  if (standard_output && standard_output->scratch) {
    if (outcome.report.status == SaveOutcome::Status::kSaved) {
      report.open(standard_output->scratch->report(), std::ios::binary);
    }
    standard_output->scratch.reset();
  }

  // main turns it into the internal-error status like any other escaped error.
  if (!outcome.error.empty()) throw std::runtime_error(outcome.error);
  if (outcome.result_code != kResultReport) return outcome.result_code;
  if (outcome.report.status != SaveOutcome::Status::kSaved) return kExitNotWritten;
  if (!to_output) {
    // Escaped for a person at a terminal (as ls does there); the exact bytes for
    // a script, which saves the path through a pipe or a file.
    out << (::isatty(STDOUT_FILENO) ? EscapeControl(outcome.report.path) : outcome.report.path)
        << '\n';
    return kExitOk;
  }
  if (!report) {
    err << "the report could not be read back for standard output\n";
    return kExitNotWritten;
  }
  // Why standard output failed is main's to say.
  if (!(out << report.rdbuf()) || !out.flush()) return kExitOutput;
  return kExitOk;
}

}  // namespace fm::cli
