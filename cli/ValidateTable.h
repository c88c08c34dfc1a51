// validate --csv: the table an auditor opens for a season of reports, one row
// per file. A file format: the column names are English, the verdict words the
// stable keys --json uses, and columns are only ever added at the end.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "app/JobOutcome.h"

namespace fm::cli {

// The header row's names, in their order (README, "The table of many reports").
std::vector<std::string> TableColumns();

// One RFC 4180 field: as it is, or quoted (its quotes doubled) when it holds a
// comma, a quote or a line end. Bytes that are no UTF-8 become U+FFFD. A text
// from outside that a spreadsheet would take for a formula (=, +, -, @, a tab
// or a carriage return first) gets a leading apostrophe (outside = true).
std::string CsvField(const std::string& text, bool outside = false);

// Writes the table to out: the byte order mark and the header row when it is
// made, then a row for each verdict handed to Row, each ending in CRLF and
// written through at once.
class ReportTable {
 public:
  explicit ReportTable(std::ostream& out);
  void Row(const ReportVerdict& verdict);

 private:
  std::ostream& out_;
};

}  // namespace fm::cli
