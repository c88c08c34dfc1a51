// Making and checking requests.
#include "app/JobRequest.h"

#include <utility>

namespace fm {

// Each maker starts from a default JobRequest and fills in only what its kind needs, so sign stays
// false and show_result true until the caller changes them. RequestRefusal looks at the finished
// request and returns the first objection it meets, or an empty string.
JobRequest ValidateRequest(std::vector<ReportSource> reports, int language) {
  JobRequest request;
  request.kind = JobRequest::Kind::kValidate;
  request.reports = std::move(reports);
  request.check.trust.folders = DefaultTrustFolders();
  request.language = language;
  return request;
}

JobRequest ReportRequest(ReportTarget target, int language) {
  JobRequest request;
  request.kind = JobRequest::Kind::kReport;
  request.save = std::move(target);
  request.language = language;
  return request;
}

JobRequest DumpRequest(int language) {
  JobRequest request;
  request.kind = JobRequest::Kind::kDump;
  request.language = language;
  return request;
}

std::string RequestRefusal(const JobRequest& request) {
  if (request.language != kEnglish && request.language != kRussian)
    return "the job has no texts in language " + std::to_string(request.language);
  switch (request.kind) {
    case JobRequest::Kind::kValidate:
      if (request.reports.empty()) return "a validation needs a report to validate";
      // show_result is true from the start, so a caller that sets on_verdict must also clear
      // show_result.
      if (request.on_verdict && request.show_result)
        return "a validation that hands on each verdict cannot show the verdicts";
      break;
    case JobRequest::Kind::kReport:
      // Only a stream target is examined; a target of another kind passes here without a check.
      if (request.save.kind == ReportTarget::Kind::kStream) {
        if (request.save.stream == nullptr) return "a report for a stream needs the stream";
        if (request.save.open) return "a report written to a stream cannot be opened in a viewer";
      }
      break;
    case JobRequest::Kind::kDump:
      break;
  }
  return {};
}

}  // namespace fm
