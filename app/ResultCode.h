// The result codes of a run of the job and the one message each stands for.
// Every front end shows these; frostmark-cli's exit statuses are made of them.
#pragma once

#include <cstdint>
#include <string>

#include "platform/DeviceAccess.h"
#include "platform/siLang.h"

namespace fm {

enum class ReadOutcome;

// Result codes of a run.
enum ResultCode : std::int32_t {
  kResultReport = 0,       // a device job reached the report job: no message
  kResultDeviceError = 1,  // the configuration or the counters could not be read
  kResultCommunicate = 2,  // the preamble or the information block failed
  kResultNoDevice = 3,     // no argument and no indicator found
  kResultValid = 4,        // validation: the seal matched
  kResultInvalid = 5,      // validation: no seal or a wrong one
  kResultNotStarted = 6,   // the indicator was never started
};

// The result code of a device read: kResultReport when it completed.
std::int32_t ResultCodeOf(ReadOutcome outcome);

// The text of a result code in the active language; empty for 0.
std::string ResultMessage(const TsiLang& texts, std::int32_t result_code);
// The same, with PermissionAdvice for this machine when the indicator could not
// be opened for lack of permission, and with why none was found when the
// system's HID service could not be started.
std::string ResultMessage(const TsiLang& texts, std::int32_t result_code, bool open_denied,
                          bool hid_unavailable = false);
// What to do when the indicator may not be opened, as advice fits the machine
// (platform/DeviceAccess.h): install the udev rule when it is missing; with it,
// plug the indicator in again at the seat, or join the plugdev group for other
// sessions; on Windows, close the other program that holds it, or plug it in again.
std::string PermissionAdvice(const TsiLang& texts, OpenDeniedAdvice advice);

}  // namespace fm
