// frostmark-cli validate: the validation job for any number of files.
#pragma once

#include <ostream>

#include "app/JobRequest.h"

namespace fm::cli {

struct ValidateOptions {
  bool json = false;   // one JSON document on out instead of a line per file
  bool quiet = false;  // nothing on out nor err: the status tells
  bool csv = false;    // the table (cli/ValidateTable.h) on out, a row as each file is checked
};

// Runs the validation request (its reports in order, "-" as standard input)
// and prints "NAME: <verdict>" on out for each (NAME with its control
// characters escaped) and the reason for each invalid one on err; or, with
// json, the verdicts and reasons as one JSON document on out; or, with csv,
// the table (the reasons on err too). Lines and rows are written as each file
// is checked, and nothing of it is kept: any number of files in constant
// memory. Returns 0 when
// all are valid, else 5; throws what ended the job by an error.
int RunValidate(JobRequest request, const ValidateOptions& options, std::ostream& out,
                std::ostream& err);

struct CommandLine;
// validate FILE...: the request of the line's files and trust, each --trust
// file checked first (one that holds no certificate is a usage error, never a
// run that silently trusts nothing), run on standard output.
int ValidateCommand(const CommandLine& line, std::ostream& err);

}  // namespace fm::cli
