// Every status frostmark-cli ends with. The device and validation statuses are
// the worker's result codes; --help, the manual page and the developer guide list them all.
#pragma once

#include "app/ResultCode.h"

namespace fm::cli {

enum ExitStatus : int {
  kExitOk = 0,                            // done
  kExitDeviceError = kResultDeviceError,  // 1: configuration or counters unreadable
  kExitCommunicate = kResultCommunicate,  // 2: the indicator did not answer
  kExitNoDevice = kResultNoDevice,        // 3: no indicator found
  kExitInvalid = kResultInvalid,          // 5: validate: a file is not a valid report
  kExitNotStarted = kResultNotStarted,    // 6: the indicator was never started
  kExitNotWritten = 7,                    // report: the file could not be written
  kExitUsage = 64,                        // the command line itself is wrong
  kExitSoftware = 70,                     // an unexpected error ended the command
  kExitOutput = 74,                       // standard output could not be written
};

}  // namespace fm::cli
