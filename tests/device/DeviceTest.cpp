// The indicator's commands against the simulated indicator: the exchanges on
// the bus, the blocks kept, and every way a command fails. The few tests that
// wait for a time-out check loose bounds on behaviour, nothing finer.
#include <gtest/gtest.h>

#include <chrono>
#include <vector>

#include "device/Device.h"
#include "device/Exchange.h"
#include "model/Defaults.h"
#include "sim/SimulatedBus.h"

namespace fm {
namespace {

using Clock = std::chrono::steady_clock;

using test::Exchange;

// The traffic of one device as exchanges: each output report begins one.
std::vector<Exchange> Exchanges(const SimulatedBus& sim, std::size_t device = 0) {
  std::vector<Exchange> exchanges;
  for (const SimulatedBus::Report& r : sim.Traffic()) {
    if (r.device != device) continue;
    if (r.written) {
      exchanges.push_back({r.bytes[2], r.bytes[1], 0});
    } else if (!exchanges.empty()) {
      exchanges.back().received += std::min<unsigned>(r.bytes[1], 62);
    }
  }
  return exchanges;
}

std::vector<std::uint8_t> Commands(const SimulatedBus& sim) {
  std::vector<std::uint8_t> commands;
  for (const Exchange& e : Exchanges(sim)) commands.push_back(e.command);
  return commands;
}

double Seconds(Clock::time_point since) {
  return std::chrono::duration<double>(Clock::now() - since).count();
}

const char* const kIndicator = R"({"devices": [{
  "info": {"serial": "B4E1", "start_time": 1791186120, "first_reading_time": 1791186180,
           "last_reading_time": 1793778180, "run_number": 14, "state": 3},
  "config": {"zone_count": 3, "last_lower_zone": 0, "logging_interval": 10,
             "zones": [{"limit": -640}, {"limit": 512}, {"limit": 2048}]},
  "counters": [{"total_minutes": 5}, {"total_minutes": 6}, {"total_minutes": 7, "excursions": 2}]
}]})";

// The scenario kIndicator with extra keys for its one device.
Scenario IndicatorWith(const std::string& keys) {
  std::string text = kIndicator;
  if (!keys.empty()) text.insert(text.find('{', 1) + 1, keys + ",");
  return ParseScenario(text);
}

TEST(Device, ReadsTheFourBlocksInFourExchanges) {
  const Scenario scenario = IndicatorWith("");
  SimulatedBus sim(scenario);
  {
    TDevice device(sim, sim.Enumerate(kIndicatorVendorId, kIndicatorProductId).at(0));
    ASSERT_EQ(ReadIndicator(device), ReadOutcome::kComplete);
    ASSERT_TRUE(device.info && device.counters);
    EXPECT_EQ(BlockToBytes(*device.info), scenario.devices[0].info);
    EXPECT_EQ(BlockToBytes(device.config), scenario.devices[0].config);
    EXPECT_EQ(BlockToBytes(*device.counters), scenario.devices[0].counters);

    EXPECT_TRUE(device.ReadCounters());  // already read: no exchange
  }
  const std::vector<Exchange> expected = {
      {0x07, 1, 0}, {0x00, 1, 58}, {0x1C, 1, 56}, {0x20, 1, 56}};
  EXPECT_EQ(Exchanges(sim), expected);
  for (const auto& report : sim.Traffic()) {
    if (report.written) {
      EXPECT_EQ(report.bytes[0], 0x3F);
    }
  }
  EXPECT_EQ(sim.OpenDevices(), 0);  // closed when the device object went
}

TEST(Device, ReplySplitOverManyReports) {
  const Scenario scenario = IndicatorWith(R"("reply_chunk": 5, "reply_delay_ms": 3)");
  SimulatedBus sim(scenario);
  TDevice device(sim, sim.Enumerate(kIndicatorVendorId, kIndicatorProductId).at(0));
  ASSERT_EQ(ReadIndicator(device), ReadOutcome::kComplete);
  EXPECT_EQ(BlockToBytes(*device.info), scenario.devices[0].info);
  EXPECT_EQ(BlockToBytes(*device.counters), scenario.devices[0].counters);
  int inputs = 0;
  for (const auto& report : sim.Traffic()) inputs += report.written ? 0 : 1;
  EXPECT_EQ(inputs, 12 + 12 + 12);  // 58 and 56 bytes, 5 at a time
}

TEST(Device, SilentInformationIsACommunicateErrorAfterAboutTwoSeconds) {
  SimulatedBus sim(IndicatorWith(R"("silent": [0])"));
  const auto start = Clock::now();
  {
    TDevice device(sim, sim.Enumerate(kIndicatorVendorId, kIndicatorProductId).at(0));
    EXPECT_EQ(ReadIndicator(device), ReadOutcome::kCommunicateError);
    EXPECT_FALSE(device.info);
  }
  // One time limit waited out, not two (4 s); the rest is slack for a busy machine.
  EXPECT_GT(Seconds(start), 1.8);
  EXPECT_LT(Seconds(start), 3.9);
  EXPECT_EQ(Commands(sim), (std::vector<std::uint8_t>{0x07, 0x00}));
}

TEST(Device, SilentConfigurationIsADeviceError) {
  SimulatedBus sim(IndicatorWith(R"("silent": [28])"));
  TDevice device(sim, sim.Enumerate(kIndicatorVendorId, kIndicatorProductId).at(0));
  EXPECT_EQ(ReadIndicator(device), ReadOutcome::kDeviceError);
  EXPECT_EQ(BlockToBytes(device.config), BlockToBytes(default_config()));
  EXPECT_FALSE(device.counters);
  EXPECT_EQ(Commands(sim), (std::vector<std::uint8_t>{0x07, 0x00, 0x1C}));
}

TEST(Device, UnopenableDeviceFailsTheFirstCommandAfterAboutFourSeconds) {
  SimulatedBus sim(IndicatorWith(R"("open_fails": true)"));
  const auto start = Clock::now();
  TDevice device(sim, sim.Enumerate(kIndicatorVendorId, kIndicatorProductId).at(0));
  EXPECT_EQ(ReadIndicator(device), ReadOutcome::kCommunicateError);
  EXPECT_GT(Seconds(start), 3.8);
  EXPECT_LT(Seconds(start), 7.5);  // well short of twice that
  EXPECT_EQ(device.open_error(), HidOpenError::kPermissionDenied);
  EXPECT_TRUE(sim.Traffic().empty());
}

TEST(Device, UnpluggedBetweenCommands) {
  struct Case {
    int writes;
    ReadOutcome outcome;
    std::vector<std::uint8_t> commands;
  };
  const Case cases[] = {
      {1, ReadOutcome::kCommunicateError, {0x07}},        // gone before 0x00 goes out
      {2, ReadOutcome::kCommunicateError, {0x07, 0x00}},  // gone before its reply
      {3, ReadOutcome::kDeviceError, {0x07, 0x00, 0x1C}},
      {4, ReadOutcome::kDeviceError, {0x07, 0x00, 0x1C, 0x20}},
  };
  for (const Case& c : cases) {
    SimulatedBus sim(IndicatorWith(R"("unplug_after_writes": )" + std::to_string(c.writes)));
    const auto start = Clock::now();
    TDevice device(sim, sim.Enumerate(kIndicatorVendorId, kIndicatorProductId).at(0));
    EXPECT_EQ(ReadIndicator(device), c.outcome) << c.writes;
    EXPECT_EQ(Commands(sim), c.commands) << c.writes;
    // A gone device fails at once, without waiting out a time limit (2 s).
    EXPECT_LT(Seconds(start), 1.9) << c.writes;
  }
}

TEST(Device, OpensTheDeviceOfItsEntryWithOrWithoutSerial) {
  SimulatedBus sim(ParseScenario(R"({"devices": [
    {"serial_number": null, "info": {"run_number": 1}},
    {"serial_number": "FM0002", "info": {"run_number": 2}}]})"));
  const auto entries = sim.Enumerate(kIndicatorVendorId, kIndicatorProductId);
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_FALSE(entries[0].serial_number);
  for (std::size_t i = 0; i < 2; ++i) {
    TDevice device(sim, entries[i]);
    ASSERT_EQ(ReadIndicator(device), ReadOutcome::kComplete);
    EXPECT_EQ(+device.info->run_number, i + 1);
  }
  EXPECT_EQ(Exchanges(sim, 0).size(), 4u);
  EXPECT_EQ(Exchanges(sim, 1).size(), 4u);
}

TEST(Device, LateReplyNeitherCorruptsNorCompletesTheNextCommand) {
  // 29 reports 150 ms apart: the reply takes about 4.3 s, the command gives up
  // after 2 s while the transport keeps receiving into the lent buffer.
  SimulatedBus sim(IndicatorWith(R"("reply_chunk": 2, "reply_delay_ms": 150)"));
  TDevice device(sim, sim.Enumerate(kIndicatorVendorId, kIndicatorProductId).at(0));
  ASSERT_TRUE(device.SendPreamble());
  EXPECT_FALSE(device.ReadInfo());
  EXPECT_FALSE(device.info);
  // The transport stays busy past the first wait, so nothing is posted; its
  // idle signal in the second wait ends the unfinished 0x00, not this command.
  EXPECT_FALSE(device.ReadConfig());
  EXPECT_EQ(BlockToBytes(device.config), BlockToBytes(default_config()));
  EXPECT_EQ(Commands(sim), (std::vector<std::uint8_t>{0x07, 0x00}));
}

TEST(Device, DestroyedWhileAReplyIsStillArriving) {
  // 58 reports 200 ms apart: most of the reply is still to come when the
  // command gives up after 2 s.
  SimulatedBus sim(IndicatorWith(R"("reply_chunk": 1, "reply_delay_ms": 200)"));
  auto device =
      std::make_unique<TDevice>(sim, sim.Enumerate(kIndicatorVendorId, kIndicatorProductId).at(0));
  ASSERT_TRUE(device->SendPreamble());
  EXPECT_FALSE(device->ReadInfo());
  const auto start = Clock::now();
  device.reset();  // joins the transport before the buffer goes
  EXPECT_LT(Seconds(start), 4.0) << "waited for the rest of the reply (about 9 s)";
  EXPECT_LT(Exchanges(sim).back().received, 58u);
  EXPECT_EQ(sim.OpenDevices(), 0);
}

}  // namespace
}  // namespace fm
