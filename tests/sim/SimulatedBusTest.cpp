// The simulated indicator on the bus level: enumeration, opening, the reports it
// takes and gives, and its misbehaviours.
#include <gtest/gtest.h>

#include <chrono>

#include "sim/SimulatedBus.h"

namespace fm {
namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point since) {
  return std::chrono::duration<double>(Clock::now() - since).count();
}

std::array<std::uint8_t, 64> Command(std::uint8_t command, std::uint8_t length = 1) {
  std::array<std::uint8_t, 64> report{};
  report[0] = 0x3F;
  report[1] = length;
  report[2] = command;
  return report;
}

// Opens device `serial` and closes it again when done.
struct Opened {
  Opened(SimulatedBus& bus, const wchar_t* serial) : sim(bus) {
    device = sim.Open(kIndicatorVendorId, kIndicatorProductId, serial, &error);
  }
  ~Opened() { sim.Close(device); }
  int Write(std::uint8_t command) {
    const auto report = Command(command);
    return sim.Write(*device, report.data(), report.size());
  }
  int Read(std::array<std::uint8_t, 64>& report, int ms = 0) {
    return sim.ReadTimeout(*device, report.data(), report.size(), ms);
  }
  SimulatedBus& sim;
  HidOpenError error = HidOpenError::kNone;
  HidDevice* device = nullptr;
};

TEST(SimulatedBus, EnumeratesAndOpensBySerial) {
  SimulatedBus sim(ParseScenario(R"({"devices": [
    {"serial_number": null}, {"serial_number": "FM0002"}, {"serial_number": "FM0003",
     "open_fails": true}]})"));
  EXPECT_TRUE(sim.Enumerate(0x2047, 0x0305).empty());
  const auto entries = sim.Enumerate(kIndicatorVendorId, kIndicatorProductId);
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_FALSE(entries[0].serial_number);
  EXPECT_EQ(entries[1].serial_number, L"FM0002");
  EXPECT_NE(entries[0].path, entries[1].path);

  {
    Opened any(sim, nullptr);  // the first device, whatever its serial
    Opened second(sim, L"FM0002");
    ASSERT_NE(any.device, nullptr);
    ASSERT_NE(second.device, nullptr);
    any.Write(0x07);
    second.Write(0x07);
    Opened failing(sim, L"FM0003");
    EXPECT_EQ(failing.device, nullptr);
    EXPECT_EQ(failing.error, HidOpenError::kPermissionDenied);
    Opened missing(sim, L"FM9999");
    EXPECT_EQ(missing.device, nullptr);
    EXPECT_EQ(missing.error, HidOpenError::kNotFound);
    EXPECT_EQ(sim.OpenDevices(), 2);
  }
  EXPECT_EQ(sim.OpenDevices(), 0);
  const auto traffic = sim.Traffic();
  ASSERT_EQ(traffic.size(), 2u);
  EXPECT_EQ(traffic[0].device, 0u);
  EXPECT_EQ(traffic[1].device, 1u);
}

TEST(SimulatedBus, AnswersInChunksAndIgnoresWhatItDoesNotKnow) {
  SimulatedBus sim(ParseScenario(R"({"devices": [{"reply_chunk": 20,
    "info": {"serial": "WXYZ"}}]})"));
  Opened d(sim, L"FM0001");
  std::array<std::uint8_t, 64> report{};

  ASSERT_EQ(d.Write(0x07), 64);  // the preamble has no reply
  ASSERT_EQ(d.Write(0x55), 64);  // an unknown command has none either
  EXPECT_EQ(d.Read(report, 20), 0);

  ASSERT_EQ(d.Write(0x00), 64);
  const std::uint8_t lengths[] = {20, 20, 18};
  for (std::uint8_t length : lengths) {
    report.fill(0xEE);
    ASSERT_EQ(d.Read(report), 64);
    EXPECT_EQ(report[0], 0x3F);
    EXPECT_EQ(report[1], length);
  }
  EXPECT_EQ(d.Read(report), 0);

  // Only whole 64-byte output reports are taken.
  const auto short_report = Command(0x00);
  EXPECT_EQ(sim.Write(*d.device, short_report.data(), 63), -1);
  EXPECT_EQ(sim.Traffic().size(), 3u + 3u);
}

TEST(SimulatedBus, DelaysEachInputReport) {
  SimulatedBus sim(ParseScenario(R"({"devices": [{"reply_chunk": 30,
    "reply_delay_ms": 300}]})"));
  Opened d(sim, nullptr);
  std::array<std::uint8_t, 64> report{};
  // Nothing asked, nothing comes: the read gives up after its time.
  auto start = Clock::now();
  EXPECT_EQ(d.Read(report, 100), 0);
  EXPECT_GE(Seconds(start), 0.1);
  // The k-th report of the reply comes no earlier than k delays after the
  // write: the next one is again a delay away. (The reads' own limits bound
  // the waiting.)
  start = Clock::now();
  ASSERT_EQ(d.Write(0x1C), 64);
  for (int k = 1; k <= 2; ++k) {
    ASSERT_EQ(d.Read(report, 10000), 64) << k;
    EXPECT_GE(Seconds(start), 0.3 * k) << k;
  }
  EXPECT_EQ(report[1], 26);
}

TEST(SimulatedBus, GoneAfterTheGivenNumberOfWrites) {
  SimulatedBus sim(ParseScenario(R"({"devices": [{"unplug_after_writes": 2}]})"));
  Opened d(sim, nullptr);
  std::array<std::uint8_t, 64> report{};
  EXPECT_EQ(d.Write(0x07), 64);
  EXPECT_EQ(d.Write(0x00), 64);
  EXPECT_EQ(d.Read(report, 1000), -1);  // its reply is lost with it
  EXPECT_EQ(d.Write(0x1C), -1);

  SimulatedBus never_there(ParseScenario(R"({"devices": [{"unplug_after_writes": 0}]})"));
  Opened n(never_there, nullptr);
  EXPECT_EQ(n.Write(0x07), -1);
}

}  // namespace
}  // namespace fm
