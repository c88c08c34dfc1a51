// What every command that runs the job takes from the parsed command line
// alike: the language, the indicator's serial, no result box; and the one
// shape of a usage error.
#pragma once

#include <ostream>
#include <string>

#include "app/JobRequest.h"
#include "cli/Options.h"

namespace fm::cli {

// request with the line's language (the parser let only a known one through;
// none: the environment's), indicator serial, and no message box.
JobRequest WithCommonParts(JobRequest request, const CommandLine& line);
// The line's language, as WithCommonParts sets it.
int LanguageOf(const CommandLine& line);

// A usage error, in the one style every one has: the message, then where help
// is. Returns the usage status.
int UsageError(std::ostream& err, const std::string& message);

}  // namespace fm::cli
