// What a front end asks of the job: validate reports, make a report and save it
// somewhere, or read the indicator for a dump. The only thing a front end hands
// to the job besides its window thread, user services, clock and bus.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/Texts.h"
#include "check/CheckReport.h"
#include "report/ReportTarget.h"

namespace fm {

// A report to validate: a file, or what standard input holds.
struct ReportSource {
  std::string path;             // as given; the name shown with the verdict
  bool standard_input = false;  // read standard input instead of opening path
};

struct ReportVerdict;

struct JobRequest {
  enum class Kind {
    kValidate,  // check the seal of each of reports
    kReport,    // read the indicator, compose, seal and save its report to save
    kDump,      // read the indicator and hand its blocks back (JobOutcome::indicator)
  };
  Kind kind = Kind::kReport;
  std::vector<ReportSource> reports;  // kValidate: at least one
  // kValidate: where trusted certificates come from, and whether an unsigned or
  // untrusted report is invalid.
  ReportCheckOptions check;
  // kValidate: called with each verdict as soon as it is made (on the job's
  // thread), which is then not kept in the outcome: a run over any number of
  // files in constant memory. Not with show_result.
  std::function<void(const ReportVerdict&)> on_verdict;
  ReportTarget save;  // kReport
  // kReport: sign the report with the signing identity stored for the user (in
  // signing_folder; empty: SigningFolder()). One that is stored but cannot be
  // used ends the job before the indicator is read (JobFailure::kCannotSign);
  // none stored: the report is made unsigned, as it always was.
  bool sign = false;
  std::string signing_folder;
  // kReport, kDump: the HID serial-number string of the indicator to read;
  // none: the first found.
  std::optional<std::string> indicator_serial;
  int language = kEnglish;  // of the messages and the report (kRussian or kEnglish)
  // The job shows its result message (and a verdict per report) to the user, as
  // the GUI wants; otherwise the front end tells it from the outcome.
  bool show_result = true;
};

// The three kinds of request, each with the job showing its result.
JobRequest ValidateRequest(std::vector<ReportSource> reports, int language = kEnglish);
// A report saved to target.
JobRequest ReportRequest(ReportTarget target, int language = kEnglish);
JobRequest DumpRequest(int language = kEnglish);

// Why the job would refuse request (empty: it would not): a validation of no
// file, a stream target without a stream, a stream that is to be opened in a
// viewer, a language the text table does not have.
std::string RequestRefusal(const JobRequest& request);

}  // namespace fm
