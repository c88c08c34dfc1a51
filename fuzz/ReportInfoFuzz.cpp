// Fuzz target: what a report says of itself (its number, date, subject and the
// data file its catalog lists) read from arbitrary file contents. Whatever the
// bytes hold, the reading must end without a crash, in bounded memory, give
// the same answer twice, and give data only as a record of schema 1.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "check/ReportInfo.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const fm::ReportInfo first = fm::ParseReportInfo(bytes);
  const fm::ReportInfo again = fm::ParseReportInfo(bytes);
  if (first.number != again.number || first.created != again.created ||
      first.simulated != again.simulated || first.data != again.data) {
    std::fprintf(stderr, "two readings differ\n");
    std::abort();
  }
  if (first.data && (!first.data->is_object() || first.data->value("schema", 0) != 1)) {
    std::fprintf(stderr, "data that is no record of schema 1\n");
    std::abort();
  }
  return 0;
}
