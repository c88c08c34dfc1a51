// Job: one run of the program's job, the same for every front end. The front end
// brings where window-thread jobs run, who answers the user, the locale and
// clock and the indicator's bus; the job owns the rest (the text table, the logo,
// the report's save dialog, the worker) and hands back what came of the run.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>

#include "app/Texts.h"
#include "app/Worker.h"
#include "platform/HeadlessWindowThread.h"

namespace fm {

// What a front end reports about a run.
struct JobOutcome {
  std::int32_t result_code = -1;  // the worker's ResultCode
  SaveOutcome report;             // how the report job ended, when a device job reached it
  std::string error;              // the message of an error that ended the job; empty if none
};

class Job {
 public:
  // hid: the indicator's bus, none: no indicator can be found; report_to_validate: the
  // report to validate, or empty; language:
  // the text table's language for the messages and the report (kRussian or
  // kEnglish, see ChooseLanguage).
  Job(WindowThread& window, UserServices& user, const LocaleClock& clock, HidBus* hid,
      std::string report_to_validate = {}, int language = kEnglish);
  Job(const Job&) = delete;
  Job& operator=(const Job&) = delete;

  // Starts the worker; on_end runs on the window thread once the job has ended.
  void Start(std::function<void()> on_end);
  // Waits for the worker's end.
  JobOutcome Wait();

  // Reads the indicator with this HID serial-number string instead of the first
  // found; called before Start.
  void SelectIndicator(std::string serial) { environment_.indicator_serial = std::move(serial); }

  const TBitmap& logo() const { return logo_; }
  TSaveDialog& save_dialog() { return save_dialog_; }
  const TWorker& worker() const { return worker_; }

 private:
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
  HeadlessJob(UserServices& user, const LocaleClock& clock, HidBus* hid,
              std::string report_to_validate = {}, int language = kEnglish)
      : job_(loop_, user, clock, hid, std::move(report_to_validate), language) {}

  JobOutcome Run();
  Job& job() { return job_; }
  const Job& job() const { return job_; }

 private:
  HeadlessWindowThread loop_;
  Job job_;
};

}  // namespace fm
