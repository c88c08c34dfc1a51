// What came of a run of the job: the only thing a front end takes from it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/ResultCode.h"
#include "model/Blocks.h"
#include "report/SaveReport.h"
#include "seal/Validate.h"
#include "sign/VerifySignature.h"

namespace fm {

// The verdict on one report of a validation request, in the request's order.
struct ReportVerdict {
  std::string path;                                    // as the request named it
  ValidationReason reason = ValidationReason::kValid;  // the seal's verdict
  // The signature's state beside it; none when the seal was not there to read.
  std::optional<SignatureCheck> signature;
  // Why the signature makes the report invalid ("signature does not match: …",
  // "not signed", "signer not trusted: …"); empty when it does not.
  std::string signature_problem;

  bool Valid() const { return reason == ValidationReason::kValid && signature_problem.empty(); }
};

// The indicator's blocks as a dump request read them.
struct IndicatorBlocks {
  device_info_t info{};
  device_config_t config{};
  device_counters_t counters{};
  std::optional<std::wstring> hid_serial;  // the HID entry's serial number, if it had one
};

struct JobOutcome {
  std::int32_t result_code = -1;  // a ResultCode (app/ResultCode.h); -1: refused or ended by error
  // The result message in the request's language (empty: none), shown by the
  // job when the request asked it to.
  std::string message;
  std::vector<ReportVerdict> verdicts;       // validation: one per report
  SaveOutcome report;                        // report: how saving ended, and where
  std::optional<IndicatorBlocks> indicator;  // dump: the blocks read
  std::string error;  // the refusal, or the message of an error that ended the job; empty if none
};

}  // namespace fm
