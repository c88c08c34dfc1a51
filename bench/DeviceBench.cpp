// The four device exchanges (preamble, information, configuration, counters)
// through the device object and its transport thread, against a simulated
// indicator that answers at once. The floor sends the same four commands and
// reads the same replies straight through the HID seam on one thread, so the
// difference is what the transport thread (its start included) and the
// hand-over cost per exchange.
#include <benchmark/benchmark.h>

#include "bench/BenchSupport.h"
#include "device/Communication.h"
#include "device/Device.h"
#include "sim/Scenario.h"
#include "sim/SimulatedBus.h"

namespace fm::bench {
namespace {

constexpr double kExchanges = 4;

Scenario AnswersAtOnce() {
  Scenario scenario = BuiltinScenario();
  scenario.devices.resize(1);
  scenario.devices[0].reply_delay_ms = 0;
  return scenario;
}

// The floor: the four commands written and their replies read on this thread.
bool ExchangeDirectly(HidBus& hid, HidDevice& device) {
  const std::pair<std::uint8_t, std::size_t> commands[] = {
      {kCommandPreamble, 0},
      {kCommandInfo, sizeof(device_info_t)},
      {kCommandConfig, sizeof(device_config_t)},
      {kCommandCounters, sizeof(device_counters_t)}};
  std::uint8_t report[kReportSize];
  for (const auto& [command, reply_length] : commands) {
    std::fill(std::begin(report), std::end(report), std::uint8_t{0});
    report[0] = kReportId;
    report[1] = 1;
    report[2] = command;
    if (hid.Write(device, report, kReportSize) != static_cast<int>(kReportSize)) return false;
    for (std::size_t received = 0; received < reply_length; received += report[1]) {
      if (hid.ReadTimeout(device, report, kReportSize, kReadTimeoutMs) !=
          static_cast<int>(kReportSize)) {
        return false;
      }
    }
  }
  return true;
}

void BM_FourExchanges(benchmark::State& state) {
  const Scenario scenario = AnswersAtOnce();
  double subject = 0;
  double floor = 0;
  for (auto _ : state) {
    {
      // Opening is timed on both sides: the transport opens the device too.
      SimulatedBus hid(scenario);
      const double t0 = Now();
      HidDevice* device = hid.Open(kIndicatorVendorId, kIndicatorProductId, nullptr, nullptr);
      const bool ok = device != nullptr && ExchangeDirectly(hid, *device);
      floor += Now() - t0;
      hid.Close(device);
      if (!ok) state.SkipWithError("the floor's exchanges failed");
    }
    SimulatedBus hid(scenario);
    const std::vector<HidDeviceEntry> entries =
        hid.Enumerate(kIndicatorVendorId, kIndicatorProductId);
    TDevice device(hid, entries.at(0));
    const double t0 = Now();
    const ReadOutcome outcome = ReadIndicator(device);
    const double t1 = Now();
    if (outcome != ReadOutcome::kComplete)
      state.SkipWithError("the device object's exchanges failed");
    subject += t1 - t0;
    state.SetIterationTime(t1 - t0);
  }
  const auto n = static_cast<double>(state.iterations());
  state.counters["floor_us"] = floor / n * 1e6;
  state.counters["ratio"] = subject / floor;
  // Goal: under 200 us (a real full-speed HID device takes about 1 ms a report).
  state.counters["overhead_us_per_exchange"] = (subject - floor) / n / kExchanges * 1e6;
}
BENCHMARK(BM_FourExchanges)->UseManualTime()->Unit(benchmark::kMicrosecond)->MinTime(2);

}  // namespace
}  // namespace fm::bench

BENCHMARK_MAIN();
