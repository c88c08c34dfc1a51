// Shared by the benchmark programs: a report composed from the built-in
// simulated indicator, and timing. Scratch files go to the test support's
// ScratchDir, which removes them (benchmark files can be hundreds of MiB).
#pragma once

#include <chrono>
#include <memory>
#include <vector>

#include "report/ComposeReport.h"
#include "support/ReportFixture.h"
#include "support/ScratchDir.h"

namespace fm::bench {

// The report job on the blocks of the built-in demo indicator, with a pinned
// clock and locale and no dialog.
struct SampleJob : test::ReportFixture {
  device_info_t info{};
  device_config_t config{};
  device_counters_t counters{};

  SampleJob();
  // The composed document, not yet serialized.
  std::unique_ptr<TpdfReport> Build();
};

// The sample report as the PDF library wrote it, with the seal placeholder.
std::vector<unsigned char> UnsealedSampleReport();
// The same, sealed: the bytes a saved report holds.
std::vector<unsigned char> SealedSampleReport();

// Seconds since the epoch of a steady clock, for the loops that time a subject
// and its floor side by side.
inline double Now() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

}  // namespace fm::bench
