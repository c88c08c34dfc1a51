// The benchmark programs' shared pieces.
#include "bench/BenchSupport.h"

#include <unistd.h>

#include <cstring>
#include <fstream>
#include <stdexcept>

#include "seal/Save.h"
#include "sim/Scenario.h"

namespace fm::bench {

SampleJob::SampleJob() {
  const ScenarioDevice device = BuiltinScenario().devices.at(0);
  std::memcpy(&info, device.info.data(), sizeof info);
  std::memcpy(&config, device.config.data(), sizeof config);
  std::memcpy(&counters, device.counters.data(), sizeof counters);
}

std::unique_ptr<TpdfReport> SampleJob::Build() {
  device_info_t fresh = info;  // the job may mark it violated
  return BuildReport(fresh, config, counters, ReportEnvironment{texts, locale, logo, save_dialog, user});
}

ScratchDir::ScratchDir() {
  static int counter = 0;
  path_ = std::filesystem::temp_directory_path() /
          ("frostmark-bench-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
  std::filesystem::create_directories(path_);
}

ScratchDir::~ScratchDir() {
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

std::vector<unsigned char> UnsealedSampleReport() { return SaveToMemory(SampleJob().Build()->doc); }

std::vector<unsigned char> SealedSampleReport() { return SerializeSealed(SampleJob().Build()); }

void WriteFile(const std::filesystem::path& path, const std::vector<unsigned char>& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (!out.flush()) throw std::runtime_error("cannot write " + path.string());
}

}  // namespace fm::bench
