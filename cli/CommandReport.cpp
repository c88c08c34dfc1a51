// The report command: the worker flow on a headless window thread.
#include "cli/CommandReport.h"

#include "app/LogoPicture.h"
#include "app/Worker.h"
#include "cli/Usage.h"
#include "platform/HeadlessUserServices.h"
#include "platform/LocaleClock.h"

namespace fm::cli {

int RunReport(HidBus& hid, const ReportOptions& options, const TsiLang& texts, std::ostream& out,
              std::ostream& err) {
  HeadlessWindowThread loop;
  HeadlessUserServices user(err);
  user.output = options.output;
  user.open_documents = options.open;
  SystemLocaleClock locale;
  const TBitmap logo = LoadLogoPicture();
  TSaveDialog save_dialog = MakeReportSaveDialog();

  WorkerEnvironment environment;
  environment.window = &loop;
  environment.texts = &texts;
  environment.user = &user;
  environment.clock = &locale;
  environment.hid = &hid;
  environment.logo = &logo;
  environment.save_dialog = &save_dialog;

  TWorker worker(environment);
  RunHeadless(worker, loop);

  if (const std::exception_ptr error = worker.FatalException()) {
    try {
      std::rethrow_exception(error);
    } catch (const std::exception& e) {
      err << "frostmark-cli: " << e.what() << '\n';
    } catch (...) {
      err << "frostmark-cli: the report job failed\n";
    }
    return kExitSoftware;
  }
  if (worker.result_code != kResultReport) return worker.result_code;
  switch (worker.report.status) {
    case SaveOutcome::Status::kSaved:
      out << worker.report.path << '\n';
      return kExitOk;
    case SaveOutcome::Status::kFailed:
    case SaveOutcome::Status::kCancelled:
      break;
  }
  return kExitNotWritten;
}

}  // namespace fm::cli
