// Shared by the benchmark programs: a scratch folder that cleans up after
// itself, a report composed from the built-in simulated indicator, and timing.
#pragma once

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/LogoPicture.h"
#include "app/Texts.h"
#include "report/ComposeReport.h"
#include "support/FixedLocale.h"
#include "support/ScriptedServices.h"

namespace fm::bench {

// A folder of its own under the temporary directory, removed with everything in
// it when the object goes (benchmark files can be hundreds of MiB).
class ScratchDir {
 public:
  ScratchDir();
  ~ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;
  std::filesystem::path Path(const std::string& name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

// The report job on the blocks of the built-in demo indicator, with a pinned
// clock and locale and no dialog.
struct SampleJob {
  device_info_t info{};
  device_config_t config{};
  device_counters_t counters{};
  TsiLang texts{WorkerFrmTexts(), kEnglish};
  test::FixedLocale locale;
  TBitmap logo = LoadLogoPicture();
  TSaveDialog save_dialog = MakeReportSaveDialog();
  test::ScriptedServices user;

  SampleJob();
  // The composed document, not yet serialized.
  std::unique_ptr<TpdfReport> Build();
};

// The sample report as the PDF library wrote it, with the seal placeholder.
std::vector<unsigned char> UnsealedSampleReport();
// The same, sealed: the bytes a saved report holds.
std::vector<unsigned char> SealedSampleReport();

void WriteFile(const std::filesystem::path& path, const std::vector<unsigned char>& bytes);

// Seconds since the epoch of a steady clock, for the loops that time a subject
// and its floor side by side.
inline double Now() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

}  // namespace fm::bench
