// The benchmark programs' shared pieces.
#include "bench/BenchSupport.h"

#include "report/SaveReport.h"
#include "sim/Scenario.h"

namespace fm::bench {

// Turns the first built-in device's raw blocks into typed structs, from which each Build composes
// a new report; at(0) throws without a device.
SampleJob::SampleJob() {
  const ScenarioDevice device = BuiltinScenario().devices.at(0);
  info = BlockFromBytes<device_info_t>(device.info);
  config = BlockFromBytes<device_config_t>(device.config);
  counters = BlockFromBytes<device_counters_t>(device.counters);
}

std::unique_ptr<TpdfReport> SampleJob::Build() {
  device_info_t fresh = info;  // the job may mark it violated
  return BuildReport(fresh, config, counters, Environment());
}

// The temporary report lives until the full expression ends, so doc stays valid while being saved.
std::vector<unsigned char> UnsealedSampleReport() { return SaveToMemory(SampleJob().Build()->doc); }

std::vector<unsigned char> SealedSampleReport() { return SerializeSealed(SampleJob().Build()); }

}  // namespace fm::bench
