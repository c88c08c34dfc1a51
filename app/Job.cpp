// One run of the program's job.
#include "app/Job.h"

#include <utility>

#include "app/LogoPicture.h"
#include "app/ReportSaveDialog.h"
#include "platform/Exception.h"

namespace fm {

// Members are initialised in the order the class declares them: texts_ reads request_.language,
// environment_ takes the members above it, and worker_ takes environment_. Moving a declaration
// would pass on a member not yet built.
Job::Job(WindowThread& window, UserServices& user, const LocaleClock& clock, HidBus* hid,
         JobRequest request)
    : request_(std::move(request)),
      texts_(WorkerFrmTexts(), request_.language),
      logo_(LoadLogoPicture()),
      save_dialog_(MakeReportSaveDialog()),
      environment_{window, texts_, user, clock, logo_, save_dialog_, hid, request_},
      worker_(environment_) {}

void Job::Start(std::function<void()> on_end) {
  // Set before the start, so that even a worker that ends at once finds the callback.
  worker_.OnTerminate = std::move(on_end);
  worker_.Start();
}

JobOutcome Job::Wait() {
  worker_.WaitFor();
  JobOutcome outcome = worker_.outcome;
  // An escaped exception replaces only the failure; the result code and verdicts stay as the
  // worker left them.
  if (const std::exception_ptr error = worker_.FatalException())
    outcome.failure = {JobFailure::Kind::kError, ExceptionMessage(error)};
  return outcome;
}

JobOutcome HeadlessJob::Run() {
  job_.Start([this] { loop_.Quit(); });
  loop_.Run();
  return job_.Wait();
}

}  // namespace fm
