// What came of a run of the job: the only thing a front end takes from it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/ResultCode.h"
#include "check/CheckReport.h"
#include "model/Blocks.h"
#include "record/DumpRecord.h"
#include "report/SaveReport.h"

namespace fm {

// The verdict on one report of a validation request, in the request's order:
// the seal's verdict, the signature's state (SignatureCheck::status) and why the
// report is invalid, as every front end prints them.
struct ReportVerdict : ReportCheck {
  std::string path;  // as the request named it

  bool Valid() const { return valid; }
};

// Why a job ended without doing what was asked, beside the result code.
struct JobFailure {
  enum class Kind {
    kNone,
    kRefused,     // the request is not one the job takes (RequestRefusal)
    kCannotSign,  // the stored signing identity cannot be used: no report was made
    kError,       // an error ended the job
  };
  Kind kind = Kind::kNone;
  std::string message;  // for the user: the refusal, why signing cannot be done, the error

  explicit operator bool() const { return kind != Kind::kNone; }
};

struct JobOutcome {
  std::int32_t result_code = -1;  // a ResultCode (app/ResultCode.h); -1: refused or ended by error
  // The result message in the request's language (empty: none), shown by the
  // job when the request asked it to.
  std::string message;
  std::vector<ReportVerdict> verdicts;  // validation: one per report
  SaveOutcome report;                   // report: how saving ended, and where
  // report: signed without the timestamp the identity asks for: the message
  // for the user (in the request's language, with the command that shows the
  // authority set); empty otherwise.
  std::string timestamp_notice;
  std::optional<IndicatorBlocks> indicator;  // dump: the blocks read
  JobFailure failure;                        // none when the job ran to its end
};

}  // namespace fm
