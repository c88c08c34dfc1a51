// frostmark-cli validate: the validation job for any number of files.
#pragma once

#include <ostream>

#include "app/JobRequest.h"

namespace fm::cli {

struct ValidateOptions {
  bool json = false;   // one JSON document on out instead of a line per file
  bool quiet = false;  // nothing on out nor err: the status tells
};

// Runs the validation request (its reports in order, "-" as standard input)
// and prints "NAME: <verdict>" on out for each (NAME with its control
// characters escaped) and the reason for each invalid one on err; or, with
// json, the verdicts and reasons as one JSON document on out. Returns 0 when
// all are valid, else 5; throws what ended the job by an error.
int RunValidate(const JobRequest& request, const ValidateOptions& options, std::ostream& out,
                std::ostream& err);

struct CommandLine;
// validate FILE...: the request of the line's files and trust, each --trust
// file checked first (one that holds no certificate is a usage error, never a
// run that silently trusts nothing), run on standard output.
int ValidateCommand(const CommandLine& line, std::ostream& err);

}  // namespace fm::cli
