// The worker's device job against the simulated indicator: which device it
// reads, when it stops, and the result it leaves; that the validation job never
// touches it; and a job ended by an error inside.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "app/ResultCode.h"
#include "device/HidBus.h"
#include "sim/SimulatedBus.h"
#include "support/HeadlessWorker.h"
#include "support/ScratchDir.h"
#include "support/ScriptedUserServices.h"
#include "support/SealTestDocument.h"
#include "support/WatchedBus.h"

namespace fm {
namespace {

// Records each message with the number of devices still open at that moment.
class Messages final : public UserServices {
 public:
  explicit Messages(const SimulatedBus& bus) : sim(bus) {}
  void ShowMessage(const std::string& text) override {
    shown.push_back(text);
    open_at_message = sim.OpenDevices();
  }
  bool ExecuteSaveDialog(TSaveDialog&) override { return false; }
  bool OpenDocument(const std::string&) override { return true; }

  const SimulatedBus& sim;
  std::vector<std::string> shown;
  int open_at_message = -1;
};

struct JobResult {
  int result_code = -1;
  std::vector<std::string> messages;
  int open_at_message = -1;
  std::vector<SimulatedBus::Report> traffic;
};

JobResult DeviceJob(const std::string& scenario) {
  SimulatedBus sim(ParseScenario(scenario));
  Messages user(sim);
  JobResult run;
  run.result_code = test::RunWorker(user, &sim).result_code;
  run.messages = user.shown;
  run.open_at_message = user.open_at_message;
  run.traffic = sim.Traffic();
  return run;
}

std::string Device(const std::string& keys) { return R"({"devices": [{)" + keys + "}]}"; }

TEST(WorkerDeviceJob, ResultCodes) {
  const std::string started =
      R"("info": {"start_time": 1791186120, "first_reading_time": 1791186120})";
  struct Case {
    std::string scenario;
    int result_code;
    const char* message;
    std::size_t writes;
  };
  const Case cases[] = {
      {R"({"devices": []})", 3,
       "Plug in the device before run or drag and drop the report for validation.", 0},
      {Device(started), 0, nullptr, 4},
      {Device(R"("info": {"start_time": 1791186120, "first_reading_time": 1791186119})"), 6,
       "The device was not started.", 4},
      {Device(started + R"(, "unplug_after_writes": 1)"), 2, "Communicate error!", 1},
      {Device(started + R"(, "unplug_after_writes": 2)"), 2, "Communicate error!", 2},
      {Device(started + R"(, "unplug_after_writes": 3)"), 1, "Device error!", 3},
      {Device(started + R"(, "unplug_after_writes": 4)"), 1, "Device error!", 4},
  };
  for (const Case& c : cases) {
    const JobResult run = DeviceJob(c.scenario);
    EXPECT_EQ(run.result_code, c.result_code) << c.scenario;
    if (c.message == nullptr) {
      EXPECT_TRUE(run.messages.empty()) << c.scenario;
    } else {
      EXPECT_EQ(run.messages, std::vector<std::string>{c.message}) << c.scenario;
      EXPECT_EQ(run.open_at_message, 0) << "device still open at the message: " << c.scenario;
    }
    std::size_t writes = 0;
    for (const auto& report : run.traffic) writes += report.written ? 1 : 0;
    EXPECT_EQ(writes, c.writes) << c.scenario;
  }
}

// A HID service that does not start (as hidapi's Windows backend under wine):
// no indicator, and the message says why; nothing else is asked of the bus.
class BusThatCannotStart final : public HidBus {
 public:
  int Init() override { return -1; }
  int Exit() override { return 0; }
  std::vector<HidDeviceEntry> Enumerate(std::uint16_t, std::uint16_t) override { return {}; }
  HidDevice* Open(std::uint16_t, std::uint16_t, const wchar_t*, HidOpenError*) override {
    return nullptr;
  }
  int SetNonblocking(HidDevice&, int) override { return -1; }
  int Write(HidDevice&, const std::uint8_t*, std::size_t) override { return -1; }
  int ReadTimeout(HidDevice&, std::uint8_t*, std::size_t, int) override { return -1; }
  void Close(HidDevice*) override {}
};

TEST(WorkerDeviceJob, AHidServiceThatCannotStartIsSaidSo) {
  const SimulatedBus none(ParseScenario(R"({"devices": []})"));
  Messages user(none);
  BusThatCannotStart bus;
  EXPECT_EQ(test::RunWorker(user, &bus).result_code, 3);
  EXPECT_EQ(user.shown,
            std::vector<std::string>{
                "Plug in the device before run or drag and drop the report for validation.\n"
                "The system's USB HID service could not be started: no indicator can be found."});
}

TEST(WorkerDeviceJob, ReadsOnlyTheFirstOfTwoDevices) {
  const JobResult run = DeviceJob(R"({"devices": [
    {"serial_number": "FM0002", "info": {"run_number": 2, "first_reading_time": 1791186180}},
    {"serial_number": "FM0001", "info": {"run_number": 1, "first_reading_time": 1791186180}}]})");
  EXPECT_EQ(run.result_code, 0);
  ASSERT_EQ(run.traffic.size(), 4u + 3u);
  for (const auto& report : run.traffic) EXPECT_EQ(report.device, 0u);
}

// The validation job never touches the indicator, though one is plugged in.
TEST(Worker, ValidationNeverTouchesTheIndicator) {
  const test::ScratchDir dir;
  dir.Write("good.pdf", test::MakeSealedDocument());
  std::ofstream(dir / "notes.txt") << "not a report";
  for (const char* name : {"good.pdf", "notes.txt", "missing.pdf"}) {
    SimulatedBus sim(BuiltinScenario());
    test::WatchedBus bus(sim);
    test::ScriptedUserServices user;
    const JobOutcome outcome = test::RunWorker(user, &bus, (dir / name).string());
    EXPECT_EQ(outcome.result_code, name == std::string("good.pdf") ? kResultValid : kResultInvalid);
    EXPECT_EQ(bus.Calls(), 0) << name;
    EXPECT_TRUE(sim.Traffic().empty()) << name;
  }
}

// An error inside the job ends it without a word to the user: no result
// message; the outcome carries the error for the front end to show, the
// window thread is let go, and no device is left open.
TEST(Worker, AnErrorInsideEndsTheJobWithoutAWord) {
  const struct {
    const char* what;
    const char* bus_error;     // the bus's enumeration throws this
    const char* dialog_error;  // the save dialog (on the window thread) throws this
    std::size_t dialogs;       // save dialogs shown before
  } cases[] = {
      {"the bus", "the indicator's bus broke", "", 0},
      {"the save dialog", "", "the dialog broke", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    SimulatedBus sim(BuiltinScenario());
    test::WatchedBus bus(sim);
    bus.enumeration_error = c.bus_error;
    test::ScriptedUserServices user;
    user.save_dialog_error = c.dialog_error;
    const test::FixedLocaleClock clock;
    const JobOutcome outcome = HeadlessJob(user, clock, &bus, ReportRequest({})).Run();
    EXPECT_EQ(outcome.failure.kind, JobFailure::Kind::kError);
    EXPECT_EQ(outcome.failure.message, *c.bus_error != '\0' ? c.bus_error : c.dialog_error);
    EXPECT_TRUE(user.messages.empty()) << user.messages.front();
    EXPECT_EQ(user.proposed_names.size(), c.dialogs);
    EXPECT_TRUE(outcome.report.path.empty());
    EXPECT_EQ(sim.OpenDevices(), 0);  // the device object is gone
  }
}

}  // namespace
}  // namespace fm
