// The transport against a scripted bus: how requests become reports and how
// input reports are counted, without waiting for any time-out.
#include <gtest/gtest.h>

#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "device/Communication.h"
#include "platform/HeadlessWindowThread.h"

namespace fm {
namespace {

using Report = std::vector<std::uint8_t>;

// A bus with one indicator that answers with the input reports queued in
// advance; with none left, a read "times out" at once.
class ScriptedBus final : public HidBus {
 public:
  std::deque<Report> inputs;
  std::vector<Report> written;
  int reads = 0;
  std::vector<int> timeouts;  // what each read was told to wait, in ms
  int inits = 0, exits = 0, open_devices = 0;

  int Init() override { return Count(inits); }
  int Exit() override { return Count(exits); }
  std::vector<HidDeviceEntry> Enumerate(std::uint16_t, std::uint16_t) override { return {}; }
  HidDevice* Open(std::uint16_t, std::uint16_t, const wchar_t*, HidOpenError* error) override {
    std::lock_guard lock(mutex_);
    ++open_devices;
    *error = HidOpenError::kNone;
    return new HidDevice;
  }
  int SetNonblocking(HidDevice&, int) override { return 0; }
  int Write(HidDevice&, const std::uint8_t* data, std::size_t length) override {
    std::lock_guard lock(mutex_);
    written.emplace_back(data, data + length);
    return static_cast<int>(length);
  }
  int ReadTimeout(HidDevice&, std::uint8_t* data, std::size_t length, int milliseconds) override {
    std::lock_guard lock(mutex_);
    ++reads;
    timeouts.push_back(milliseconds);
    if (inputs.empty()) return 0;
    const Report report = inputs.front();
    inputs.pop_front();
    std::copy_n(report.begin(), std::min(length, report.size()), data);
    return static_cast<int>(std::min(length, report.size()));
  }
  void Close(HidDevice* device) override {
    std::lock_guard lock(mutex_);
    --open_devices;
    delete device;
  }

  static Report Input(std::uint8_t length_byte, std::uint8_t fill) {
    Report report(64, fill);
    report[0] = 0x3F;
    report[1] = length_byte;
    return report;
  }

 private:
  int Count(int& counter) {
    std::lock_guard lock(mutex_);
    return ++counter, 0;
  }
  std::mutex mutex_;
};

// Posts one request the way the device object does and waits for its end.
bool Post(TCommunication& t, std::uint8_t* buffer, std::uint32_t tx, std::uint32_t rx) {
  if (t.ready_event.WaitFor(2000) != TWaitResult::wrSignaled) return false;
  t.ready_event.ResetEvent();
  t.tx_offset = 0;
  t.rx_offset = 0;
  t.buffer = buffer;
  t.tx_length = tx;
  t.rx_length = rx;
  t.request_event.SetEvent();
  if (t.ready_event.WaitFor(2000) != TWaitResult::wrSignaled) return false;
  return t.tx_offset + t.rx_offset == t.tx_length + t.rx_length;
}

TEST(Communication, SendsInReportsOfAtMost62Bytes) {
  ScriptedBus bus;
  {
    TCommunication transport(bus, std::nullopt, nullptr);
    transport.Start();
    std::vector<std::uint8_t> buffer(130);
    for (std::size_t i = 0; i < buffer.size(); ++i) buffer[i] = static_cast<std::uint8_t>(i);
    ASSERT_TRUE(Post(transport, buffer.data(), 130, 0));
    ASSERT_TRUE(Post(transport, buffer.data(), 0, 0));  // nothing to send: one empty report
  }
  ASSERT_EQ(bus.written.size(), 4u);
  const std::uint8_t lengths[] = {62, 62, 6, 0};
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(bus.written[i].size(), 64u);
    EXPECT_EQ(bus.written[i][0], 0x3F);
    EXPECT_EQ(bus.written[i][1], lengths[i]);
  }
  EXPECT_EQ(bus.written[1][2], 62);
  EXPECT_EQ(bus.written[2][2 + 5], 129);
  EXPECT_EQ(bus.reads, 0);  // no reply expected, none read
  EXPECT_EQ(bus.open_devices, 0);
  EXPECT_EQ(bus.inits, bus.exits);
}

TEST(Communication, CountsOnlyWhatIsStillExpected) {
  ScriptedBus bus;
  // An empty report adds nothing; a length byte above 62 counts as 62; the last
  // report offers more than is still expected.
  bus.inputs = {ScriptedBus::Input(0, 0xEE), ScriptedBus::Input(200, 0x11),
                ScriptedBus::Input(62, 0x22), ScriptedBus::Input(62, 0x33)};
  std::vector<std::uint8_t> buffer(80, 0x55);
  buffer[0] = 0x1C;
  {
    TCommunication transport(bus, L"FM0001", nullptr);
    transport.Start();
    ASSERT_TRUE(Post(transport, buffer.data(), 1, 70));
    EXPECT_EQ(transport.rx_offset, 70u);
  }
  EXPECT_EQ(bus.written.size(), 1u);
  EXPECT_EQ(bus.written[0][2], 0x1C);
  EXPECT_EQ(bus.reads, 3);  // the fourth report stays unread
  // Each read waits 2 s for its report: long enough for a slow indicator, short
  // enough that a silent one is given up before the user gives up.
  EXPECT_EQ(bus.timeouts, std::vector<int>(3, 2000));
  for (std::size_t i = 0; i < 62; ++i) EXPECT_EQ(buffer[i], 0x11) << i;
  for (std::size_t i = 62; i < 70; ++i) EXPECT_EQ(buffer[i], 0x22) << i;
  for (std::size_t i = 70; i < 80; ++i) EXPECT_EQ(buffer[i], 0x55) << i;
}

TEST(Communication, MissingReplyLeavesTheExchangeIncomplete) {
  ScriptedBus bus;
  bus.inputs = {ScriptedBus::Input(20, 0x11)};
  std::uint8_t buffer[58] = {0x00};
  TCommunication transport(bus, std::nullopt, nullptr);
  transport.Start();
  EXPECT_FALSE(Post(transport, buffer, 1, 58));
  EXPECT_EQ(transport.rx_offset, 20u);
  EXPECT_EQ(transport.tx_offset, 1u);
}

TEST(Communication, ProgressRunsOnTheWindowThreadAfterEachReport) {
  ScriptedBus bus;
  bus.inputs = {ScriptedBus::Input(30, 1), ScriptedBus::Input(28, 2)};
  HeadlessWindowThread loop;  // this thread is the window thread
  int calls = 0;
  bool always_on_window = true;
  TCommunication transport(bus, std::nullopt, &loop);
  transport.on_progress = [&](TCommunication* sender) {
    ++calls;
    always_on_window = always_on_window && loop.IsWindowThread() && sender == &transport;
  };
  transport.Start();
  bool complete = false;
  std::thread requester([&] {
    std::uint8_t buffer[58] = {0x00};
    complete = Post(transport, buffer, 1, 58);
    loop.Quit();
  });
  loop.Run();
  requester.join();
  EXPECT_TRUE(complete);
  EXPECT_EQ(calls, 3);  // one report sent, two received
  EXPECT_TRUE(always_on_window);
}

TEST(Communication, EndsWhileIdleWithoutSending) {
  ScriptedBus bus;
  {
    TCommunication transport(bus, std::nullopt, nullptr);
    transport.Start();
    ASSERT_EQ(transport.ready_event.WaitFor(2000), TWaitResult::wrSignaled);
  }
  EXPECT_TRUE(bus.written.empty());
  EXPECT_EQ(bus.open_devices, 0);
  EXPECT_EQ(bus.inits, 1);
  EXPECT_EQ(bus.exits, 1);
}

}  // namespace
}  // namespace fm
