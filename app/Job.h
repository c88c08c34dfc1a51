// Job: one run of the program's job, the same for every front end. The front end
// brings the request (app/JobRequest.h), where window-thread jobs run, who
// answers the user, the locale and clock and the indicator's bus; the job owns
// the rest (the text table, the logo, the report's save dialog, the worker) and
// hands back the outcome (app/JobOutcome.h).
#pragma once

#include <functional>

#include "app/JobOutcome.h"
#include "app/JobRequest.h"
#include "app/Worker.h"
#include "platform/HeadlessWindowThread.h"

namespace fm {

class Job {
 public:
  // hid: the indicator's bus, none: no indicator can be found.
  Job(WindowThread& window, UserServices& user, const LocaleClock& clock, HidBus* hid,
      JobRequest request);
  Job(const Job&) = delete;
  Job& operator=(const Job&) = delete;

  // Starts the worker; on_end runs on the window thread once the job has ended.
  // A request the job refuses (RequestRefusal) ends at once with the refusal as
  // the outcome's error.
  void Start(std::function<void()> on_end);
  // Waits for the worker's end.
  JobOutcome Wait();

  const JobRequest& Request() const { return request_; }

 private:
  const JobRequest request_;
  const TsiLang texts_;
  const TBitmap logo_;
  TSaveDialog save_dialog_;
  WorkerEnvironment environment_;
  TWorker worker_;
};

// A job without a display: the thread that makes it is its window thread, and
// Run serves the job's window-thread jobs there until the job has ended.
class HeadlessJob {
 public:
  HeadlessJob(UserServices& user, const LocaleClock& clock, HidBus* hid, JobRequest request)
      : job_(loop_, user, clock, hid, std::move(request)) {}

  JobOutcome Run();

 private:
  HeadlessWindowThread loop_;
  Job job_;
};

}  // namespace fm
