// The report command: the program's job on a headless window thread.
#include "cli/CommandReport.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "app/Job.h"
#include "cli/ExitStatus.h"
#include "platform/EscapeControl.h"
#include "platform/HeadlessUserServices.h"
#include "platform/LocaleClock.h"

namespace fm::cli {

namespace {

namespace fs = std::filesystem;

// A folder of our own under the temporary folder, removed with its contents:
// where the report for standard output is saved before it is copied there, so
// that it goes through the same sealed saving as any other.
class ScratchFolder {
 public:
  ScratchFolder() {
    std::string pattern = (fs::temp_directory_path() / "frostmark-cli.XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
      throw std::runtime_error("cannot make a temporary folder in " +
                               EscapeControl(fs::temp_directory_path().string()));
    }
    path_ = pattern;
  }
  ~ScratchFolder() {
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

}  // namespace

int RunReport(HidBus& hid, const ReportOptions& options, std::ostream& out, std::ostream& err) {
  const bool to_output = options.output == "-";
  std::optional<ScratchFolder> scratch;
  HeadlessUserServices user(err);
  if (to_output) {
    scratch.emplace();
    user.output = (scratch->path() / "report.pdf").string();
  } else {
    user.output = options.output;
  }
  user.open_documents = options.open;
  const SystemLocaleClock clock;
  HeadlessJob job(user, clock, &hid, {}, options.language);
  job.job().save_dialog().ReplaceExisting = options.force;
  if (options.device) job.job().SelectIndicator(*options.device);
  const JobOutcome outcome = job.Run();

  // main turns it into the internal-error status like any other escaped error.
  if (!outcome.error.empty()) throw std::runtime_error(outcome.error);
  if (outcome.result_code != kResultReport) return outcome.result_code;
  if (outcome.report.status != SaveOutcome::Status::kSaved) return kExitNotWritten;
  if (!to_output) {
    out << EscapeControl(outcome.report.path) << '\n';
    return kExitOk;
  }
  std::ifstream report(outcome.report.path, std::ios::binary);
  if (!(out << report.rdbuf()) || !out.flush()) {
    err << "the report could not be written to standard output\n";
    return kExitNotWritten;
  }
  return kExitOk;
}

}  // namespace fm::cli
