// The real HID backend (hidapi on hidraw with libudev, or hidapi's Windows
// backend under wine) against the virtual indicator: each test reads one
// device of tests/data/hidraw/indicators.json through HidapiBus and through the
// simulated indicator, and expects the same outcome, blocks, timing (the
// transport's time limits) and traffic. Run by ctest under
// scripts/with-virtual-indicator or scripts/wine-with-virtual-indicator, one
// test per run (tests/device/CMakeLists.txt lists them); without it they are
// skipped.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "device/Device.h"
#include "device/Exchange.h"
#include "device/HidapiBus.h"
#include "sim/SimulatedBus.h"

namespace fm {
namespace {

using Clock = std::chrono::steady_clock;

const char* const kScenario = FROSTMARK_TEST_DATA "/hidraw/indicators.json";

using test::Exchange;

// What reading one indicator gave.
struct Reading {
  ReadOutcome outcome = ReadOutcome::kComplete;
  HidOpenError open_error = HidOpenError::kNone;
  std::vector<std::uint8_t> info, config, counters;  // empty when not read
  double seconds = 0;
  std::vector<Exchange> exchanges;
  int input_reports = 0;
};

template <typename Block>
std::vector<std::uint8_t> Bytes(const Block* block) {
  if (block == nullptr) return {};
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(block);
  return {bytes, bytes + sizeof(Block)};
}

// One report of the traffic: written or read, its bytes.
void Count(Reading& reading, bool written, const std::uint8_t* bytes) {
  if (written) {
    reading.exchanges.push_back({bytes[2], bytes[1], 0});
  } else {
    ++reading.input_reports;
    if (!reading.exchanges.empty())
      reading.exchanges.back().received += std::min<unsigned>(bytes[1], 62);
  }
}

// Reads the indicator whose enumeration entry has this serial number.
Reading Read(HidBus& bus, const std::optional<std::wstring>& serial) {
  Reading reading;
  const std::vector<HidDeviceEntry> entries =
      bus.Enumerate(kIndicatorVendorId, kIndicatorProductId);
  const auto entry = std::find_if(entries.begin(), entries.end(), [&](const HidDeviceEntry& e) {
    return e.serial_number == serial;
  });
  EXPECT_NE(entry, entries.end());
  if (entry == entries.end()) return reading;
  const auto start = Clock::now();
  {
    TDevice device(bus, *entry);
    reading.outcome = ReadIndicator(device);
    reading.open_error = device.open_error();
    reading.info = Bytes(device.info.get());
    if (reading.outcome == ReadOutcome::kComplete) reading.config = Bytes(&device.config);
    reading.counters = Bytes(device.counters.get());
  }
  reading.seconds = std::chrono::duration<double>(Clock::now() - start).count();
  return reading;
}

Reading ThroughHidapi(const std::optional<std::wstring>& serial) {
  HidapiBus bus;
  Reading reading = Read(bus, serial);
  // The virtual indicator logs "<device> out|in <hex>" per report.
  std::ifstream traffic(std::getenv("FROSTMARK_VIRTUAL_TRAFFIC"));
  std::string line;
  while (std::getline(traffic, line)) {
    std::istringstream fields(line);
    std::size_t device = 0;
    std::string direction, hex;
    fields >> device >> direction >> hex;
    std::vector<std::uint8_t> bytes;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
      bytes.push_back(static_cast<std::uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    }
    if (bytes.size() >= 3) Count(reading, direction == "out", bytes.data());
  }
  return reading;
}

Reading ThroughSimulator(const std::optional<std::wstring>& serial) {
  SimulatedBus bus(LoadScenario(kScenario));
  Reading reading = Read(bus, serial);
  for (const SimulatedBus::Report& report : bus.Traffic()) {
    Count(reading, report.written, report.bytes.data());
  }
  return reading;
}

// Both ways, and what they must agree on.
Reading ReadBothWays(const std::optional<std::wstring>& serial) {
  const Reading real = ThroughHidapi(serial);
  const Reading simulated = ThroughSimulator(serial);
  EXPECT_EQ(real.outcome, simulated.outcome);
  EXPECT_EQ(real.open_error, simulated.open_error);
  EXPECT_EQ(real.info, simulated.info);
  EXPECT_EQ(real.config, simulated.config);
  EXPECT_EQ(real.counters, simulated.counters);
  EXPECT_EQ(real.exchanges, simulated.exchanges);
  EXPECT_EQ(real.input_reports, simulated.input_reports);
  // Less than a time limit (2 s) apart: neither waits out one the other does not.
  EXPECT_NEAR(real.seconds, simulated.seconds, 1.5);
  return real;
}

class HidapiBusTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (std::getenv("FROSTMARK_VIRTUAL_TRAFFIC") == nullptr) {
      GTEST_SKIP() << "needs the virtual indicator: ctest -L hidraw, or "
                      "scripts/with-virtual-indicator "
                   << kScenario << " -- "
                   << "hidapi_bus_tests";
    }
  }
  Scenario scenario = LoadScenario(kScenario);
};

std::vector<std::uint8_t> Block(const auto& bytes) { return {bytes.begin(), bytes.end()}; }

const std::vector<Exchange> kFourExchanges = {
    {0x07, 1, 0}, {0x00, 1, 58}, {0x1C, 1, 56}, {0x20, 1, 56}};

TEST_F(HidapiBusTest, ListsTheIndicatorsInOrderWithTheirSerialNumbers) {
  HidapiBus real;
  SimulatedBus simulated(scenario);
  const auto real_entries = real.Enumerate(kIndicatorVendorId, kIndicatorProductId);
  const auto simulated_entries = simulated.Enumerate(kIndicatorVendorId, kIndicatorProductId);
  ASSERT_EQ(real_entries.size(), scenario.devices.size());
  for (std::size_t i = 0; i < real_entries.size(); ++i) {
    EXPECT_EQ(real_entries[i].serial_number, simulated_entries[i].serial_number) << i;
    // /dev/hidrawN, or the virtual indicator's pipe \\.\pipe\frostmark-virtual-PID-N.
    const std::string& path = real_entries[i].path;
    EXPECT_EQ(path.back(), static_cast<char>('0' + i)) << path;
    EXPECT_TRUE(path.starts_with("/dev/hidraw") || path.starts_with(R"(\\.\pipe\)")) << path;
  }
  EXPECT_FALSE(real_entries[0].serial_number);  // the backends' empty string means none
  EXPECT_TRUE(real.Enumerate(kIndicatorVendorId, 0x0305).empty());
}

TEST_F(HidapiBusTest, FourExchangesOfTheirSizes) {
  const Reading reading = ReadBothWays(L"FM0001");
  EXPECT_EQ(reading.outcome, ReadOutcome::kComplete);
  EXPECT_EQ(reading.exchanges, kFourExchanges);
  EXPECT_EQ(reading.input_reports, 3);
  EXPECT_EQ(reading.info, Block(scenario.devices[1].info));
  EXPECT_EQ(reading.config, Block(scenario.devices[1].config));
  EXPECT_EQ(reading.counters, Block(scenario.devices[1].counters));
}

TEST_F(HidapiBusTest, ReplySplitOverManyReports) {
  const Reading reading = ReadBothWays(L"FM0002");
  EXPECT_EQ(reading.outcome, ReadOutcome::kComplete);
  EXPECT_EQ(reading.exchanges, kFourExchanges);
  EXPECT_EQ(reading.input_reports, 12 + 12 + 12);  // 58 and 56 bytes, 5 at a time
  EXPECT_EQ(reading.counters, Block(scenario.devices[2].counters));
}

TEST_F(HidapiBusTest, SilentDeviceFailsAfterAboutTwoSeconds) {
  const Reading reading = ReadBothWays(L"FM0003");
  EXPECT_EQ(reading.outcome, ReadOutcome::kCommunicateError);
  EXPECT_GT(reading.seconds, 1.8);
  EXPECT_LT(reading.seconds, 3.9);  // one time limit waited out, not two
  EXPECT_EQ(reading.exchanges, (std::vector<Exchange>{{0x07, 1, 0}, {0x00, 1, 0}}));
}

// hidapi's Windows backend opens such a device for looking only and reports
// success: the bus must still call it a refused open, as hidraw's does.
TEST_F(HidapiBusTest, DeviceThatCannotBeOpenedIsAPermissionError) {
  const Reading reading = ReadBothWays(L"FM0004");
  EXPECT_EQ(reading.outcome, ReadOutcome::kCommunicateError);
  EXPECT_EQ(reading.open_error, HidOpenError::kPermissionDenied);
  EXPECT_GT(reading.seconds, 3.8);
  EXPECT_TRUE(reading.exchanges.empty());
}

TEST_F(HidapiBusTest, UnplugMidExchange) {
  const Reading reading = ReadBothWays(L"FM0005");
  EXPECT_EQ(reading.outcome, ReadOutcome::kCommunicateError);
  EXPECT_EQ(reading.exchanges, (std::vector<Exchange>{{0x07, 1, 0}, {0x00, 1, 0}}));
  // Gone as a real unplug goes: no node, no longer listed.
  EXPECT_FALSE(std::filesystem::exists("/dev/hidraw5"));
  HidapiBus bus;
  EXPECT_EQ(bus.Enumerate(kIndicatorVendorId, kIndicatorProductId).size(),
            scenario.devices.size() - 1);
}

TEST_F(HidapiBusTest, DeviceWithoutSerialNumber) {
  const Reading reading = ReadBothWays(std::nullopt);
  EXPECT_EQ(reading.outcome, ReadOutcome::kComplete);
  EXPECT_EQ(reading.info, Block(scenario.devices[0].info));
}

}  // namespace
}  // namespace fm
