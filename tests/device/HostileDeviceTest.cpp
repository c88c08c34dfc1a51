// An indicator that sends garbage: length bytes past 62, reports of the wrong
// size, replies that stop halfway or answer another command, an unplug in the
// middle of each command, and blocks with values at and past their ends. Each
// run ends in the right result code or a sealed report that validates, never
// a crash, a hang or a read past a block (the sanitizer builds watch for that).
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstring>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <optional>

#include "app/Texts.h"
#include "app/Worker.h"
#include "device/Device.h"
#include "model/Experiment.h"
#include "report/Sections.h"
#include "seal/Validate.h"
#include "sim/SimulatedBus.h"
#include "support/HeadlessWorker.h"
#include "support/ScratchDir.h"
#include "support/ScriptedUserServices.h"

namespace fm {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// One input report as a read hands it over: its 64 bytes and what the read
// returns (64, a short count, or -1 when the device is gone by then).
struct Input {
  std::array<std::uint8_t, 64> bytes{};
  int result = 64;
};

Input Report(std::uint8_t length_byte, const std::uint8_t* payload, std::size_t n) {
  Input input;
  input.bytes.fill(0xEE);  // filler, which means nothing
  input.bytes[0] = 0x3F;
  input.bytes[1] = length_byte;
  if (n > 0) std::memcpy(input.bytes.data() + 2, payload, std::min<std::size_t>(n, 62));
  return input;
}

// A block as the indicator sends it, in reports of at most chunk bytes.
template <std::size_t N>
std::vector<Input> Reply(const std::array<std::uint8_t, N>& block, std::size_t chunk = 62) {
  std::vector<Input> reports;
  for (std::size_t offset = 0; offset < N; offset += chunk) {
    const std::size_t n = std::min(chunk, N - offset);
    reports.push_back(Report(static_cast<std::uint8_t>(n), block.data() + offset, n));
  }
  return reports;
}

// One indicator on a bus whose answers the test scripts report by report.
// Without a report queued a read gives "nothing in time" at once, so a reply
// that stops costs no waiting inside the transport.
class HostileIndicator final : public HidBus {
 public:
  // The reports queued when a command byte is written.
  std::map<std::uint8_t, std::vector<Input>> answers;
  // The write of this command fails: the indicator is gone from then on.
  std::optional<std::uint8_t> gone_at_write;
  // After this command the indicator sends empty reports without end.
  std::optional<std::uint8_t> babbles_after;

  int Init() override { return 0; }
  int Exit() override { return 0; }
  std::vector<HidDeviceEntry> Enumerate(std::uint16_t vendor, std::uint16_t product) override {
    return {{"hostile", vendor, product, L"FM0666"}};
  }
  HidDevice* Open(std::uint16_t, std::uint16_t, const wchar_t*, HidOpenError* error) override {
    if (error != nullptr) *error = HidOpenError::kNone;
    return new HidDevice;
  }
  int SetNonblocking(HidDevice&, int) override { return 0; }
  int Write(HidDevice&, const std::uint8_t* data, std::size_t length) override {
    std::lock_guard lock(mutex_);
    const std::uint8_t command = data[2];
    if (gone_ || gone_at_write == command) {
      gone_ = true;
      return -1;
    }
    if (const auto it = answers.find(command); it != answers.end()) {
      queue_.insert(queue_.end(), it->second.begin(), it->second.end());
    }
    babbling_ = babbling_ || babbles_after == command;
    return static_cast<int>(length);
  }
  int ReadTimeout(HidDevice&, std::uint8_t* data, std::size_t length, int) override {
    std::lock_guard lock(mutex_);
    if (gone_) return -1;
    if (queue_.empty()) {
      if (!babbling_) return 0;
      queue_.push_back(Report(0, nullptr, 0));
    }
    const Input input = queue_.front();
    queue_.pop_front();
    if (input.result < 0) {
      gone_ = true;
      return -1;
    }
    const int n = std::min(input.result, static_cast<int>(length));
    std::memcpy(data, input.bytes.data(), static_cast<std::size_t>(n));
    return n;
  }
  void Close(HidDevice* device) override { delete device; }

 private:
  std::mutex mutex_;
  std::deque<Input> queue_;
  bool gone_ = false;
  bool babbling_ = false;
};

// The blocks of a started indicator with one zone in violation.
const ScenarioDevice& Started() {
  static const Scenario scenario = ParseScenario(R"({"devices": [{
    "info": {"serial": "H0ST", "run_number": 6, "start_time": 1791186120,
             "first_reading_time": 1791186180, "last_reading_time": 1793778180},
    "counters": [{}, {}, {"total_minutes": 95, "longest_minutes": 40, "excursions": 3},
                 {"total_minutes": 3120, "longest_minutes": 1460, "excursions": 6}]
  }]})");
  return scenario.devices.at(0);
}

// The answers of an indicator that answers every command as it should.
std::map<std::uint8_t, std::vector<Input>> Proper() {
  return {{kCommandInfo, Reply(Started().info)},
          {kCommandConfig, Reply(Started().config)},
          {kCommandCounters, Reply(Started().counters)}};
}

// Runs the worker's device job on bus, saving a report to a scratch folder.
struct Run {
  int result_code = -1;
  std::vector<std::string> messages;
  bool saved_report_valid = false;
};

Run DeviceJob(HidBus& bus) {
  const test::ScratchDir dir;
  const std::string saved = (dir / "report.pdf").string();
  test::ScriptedUserServices user;
  user.save_answers = {saved};
  Run run;
  run.result_code = test::RunWorker(user, &bus).result_code;
  run.messages = user.messages;
  run.saved_report_valid = ValidateReportFile(saved);
  return run;
}

// What a run must end in: a saved, valid report without a message, or a
// result code with its message and nothing saved.
void ExpectOutcome(const Run& run, int result_code, const std::string& what) {
  EXPECT_EQ(run.result_code, result_code) << what;
  if (result_code == kResultReport) {
    EXPECT_TRUE(run.messages.empty()) << what;
    EXPECT_TRUE(run.saved_report_valid) << what;
  } else {
    const TsiLang texts(WorkerFrmTexts(), kEnglish);
    EXPECT_EQ(run.messages, std::vector<std::string>{ResultMessage(texts, result_code)}) << what;
    EXPECT_FALSE(run.saved_report_valid) << what;
  }
}

TEST(HostileIndicator, LengthBytesAbove62CountAs62AndNoMore) {
  // One report per block whose length byte claims more than a report holds;
  // the report ID is garbage too, and neither may matter.
  for (int length_byte = 63; length_byte <= 255; ++length_byte) {
    HostileIndicator bus;
    bus.answers = Proper();
    for (auto& answer : bus.answers) {
      Input& report = answer.second.at(0);
      report.bytes[0] = static_cast<std::uint8_t>(length_byte);
      report.bytes[1] = static_cast<std::uint8_t>(length_byte);
    }
    TDevice device(bus, bus.Enumerate(kIndicatorVendorId, kIndicatorProductId).at(0));
    ASSERT_EQ(ReadIndicator(device), ReadOutcome::kComplete) << length_byte;
    EXPECT_EQ(BlockToBytes(*device.info), Started().info);
    EXPECT_EQ(BlockToBytes(device.config), Started().config);
    EXPECT_EQ(BlockToBytes(*device.counters), Started().counters);
  }
}

TEST(HostileIndicator, GarbageOnTheWireEndsInTheRightResultOrAReport) {
  struct Case {
    std::string what;
    std::function<void(HostileIndicator&)> script;
    int result_code;
  };
  std::vector<Case> cases;
  // Each command in turn, with the code its failure gives.
  const std::pair<std::uint8_t, int> commands[] = {{kCommandPreamble, kResultCommunicate},
                                                   {kCommandInfo, kResultCommunicate},
                                                   {kCommandConfig, kResultDeviceError},
                                                   {kCommandCounters, kResultDeviceError}};
  for (const auto& [command, code] : commands) {
    const std::string name = "command " + std::to_string(command);
    cases.push_back({name + ": unplugged as it is sent",
                     [c = command](HostileIndicator& bus) { bus.gone_at_write = c; }, code});
    if (command == kCommandPreamble) continue;  // it has no reply
    cases.push_back(
        {name + ": the reply stops halfway",
         [c = command](HostileIndicator& bus) { bus.answers[c] = {Reply(Started().info, 20)[0]}; },
         code});
    cases.push_back({name + ": unplugged in the middle of the reply",
                     [c = command](HostileIndicator& bus) {
                       bus.answers[c] = {Reply(Started().info, 20)[0], Input{{}, -1}};
                     },
                     code});
    for (const int size : {0, 1, 2, 40, 63}) {
      cases.push_back(
          {name + ": a report of " + std::to_string(size) + " bytes",
           [c = command, size](HostileIndicator& bus) { bus.answers[c].front().result = size; },
           code});
    }
    cases.push_back({name + ": empty reports without end",
                     [c = command](HostileIndicator& bus) {
                       bus.answers[c].clear();
                       bus.babbles_after = c;
                     },
                     code});
  }
  // Answers to other commands: too short a block fails its command; a long
  // enough one is taken as what was asked for, and the report is made of it.
  cases.push_back(
      {"information answered with the configuration",
       [](HostileIndicator& bus) { bus.answers[kCommandInfo] = Reply(Started().config); },
       kResultCommunicate});
  cases.push_back(
      {"configuration answered with the information",
       [](HostileIndicator& bus) { bus.answers[kCommandConfig] = Reply(Started().info); },
       kResultReport});
  cases.push_back(
      {"counters answered with the configuration",
       [](HostileIndicator& bus) { bus.answers[kCommandCounters] = Reply(Started().config); },
       kResultReport});
  cases.push_back(
      {"the preamble answered, so every reply is one command late",
       [](HostileIndicator& bus) { bus.answers[kCommandPreamble] = Reply(Started().info); },
       kResultReport});

  for (const Case& c : cases) {
    HostileIndicator bus;
    bus.answers = Proper();
    c.script(bus);
    const auto start = Clock::now();
    ExpectOutcome(DeviceJob(bus), c.result_code, c.what);
    // At most one command waits out its time limit: two would take 4 s.
    EXPECT_LT(std::chrono::duration<double>(Clock::now() - start).count(), 3.9) << c.what;
  }
}

TEST(HostileIndicator, BlockValuesAtAndPastTheirEndsGiveAReportOrNotStarted) {
  const std::string ff58(116, 'F'), ff56(112, 'F'), zero56(112, '0');
  // The times of an indicator that ran, beside the hostile blocks.
  const std::string started = R"({"start_time": 1791186120, "first_reading_time": 1791186180})";
  const struct {
    const char* what;
    std::string device;  // keys of the scenario's one device
    int result_code;
  } cases[] = {
      {"zone_count 255", R"("info": )" + started + R"(, "config": {"zone_count": 255})",
       kResultReport},
      {"last_lower_zone 255", R"("info": )" + started + R"(, "config": {"last_lower_zone": 255})",
       kResultReport},
      {"both, with every zone resettable and in violation",
       R"("info": )" + started +
           R"(, "config": {"zone_count": 255, "last_lower_zone": 255, "zones": [{"counter_type": 255},
          {"counter_type": 128}, {"counter_type": 1}, {"counter_type": 2}, {"counter_type": 3},
          {"counter_type": 4}, {"counter_type": 5}, {"counter_type": 6}]},
          "counters": [{"longest_minutes": 65535, "excursions": 255}, {"longest_minutes": 65535},
          {"longest_minutes": 65535}, {"longest_minutes": 65535}, {"longest_minutes": 65535},
          {"longest_minutes": 65535}, {"longest_minutes": 65535}, {"longest_minutes": 65535}])",
       kResultReport},
      {"no zone in use", R"("info": )" + started + R"(, "config": {"zone_count": 0})",
       kResultReport},
      // Nothing recorded at all: an indicator that never ran.
      {"every time 0", R"("info": {"state": 3})", kResultNotStarted},
      {"every time 0xFFFFFFFF",
       R"("info": {"start_time": 4294967295, "first_reading_time": 4294967295,
                   "last_reading_time": 4294967295, "violation_time": 4294967295, "state": 3})",
       kResultReport},
      {"last reading before the first",
       R"("info": {"first_reading_time": 4294967295, "last_reading_time": 0})", kResultReport},
      {"started at 0xFFFFFFFF, first reading at 0",
       R"("info": {"start_time": 4294967295, "first_reading_time": 0})", kResultNotStarted},
      {"every byte 0xFF",
       R"("info": ")" + ff58 + R"(", "config": ")" + ff56 + R"(", "counters": ")" + ff56 + R"(")",
       kResultReport},
      {"every byte 0",
       R"("info": ")" + std::string(116, '0') + R"(", "config": ")" + zero56 +
           R"(", "counters": ")" + zero56 + R"(")",
       kResultNotStarted},
      {"a serial of path separators and control bytes",
       R"("info": "00000000 2F5C0A00 01000000 0000 01000000 00000000)" + std::string(72, '0') +
           R"(")",
       kResultReport},
  };
  for (const auto& c : cases) {
    SimulatedBus sim(ParseScenario(R"({"devices": [{)" + c.device + "}]}"));
    ExpectOutcome(DeviceJob(sim), c.result_code, c.what);
  }
}

// counter_type and state are read by two rules (0 or not; 3 or not): every
// value of each must land on the right side of its rule.
TEST(HostileIndicator, EveryCounterTypeAndStateValue) {
  const TsiLang texts(WorkerFrmTexts(), kEnglish);
  const test::FixedLocaleClock locale;
  const SectionContext context{texts, locale};
  for (int value = 0; value <= 255; ++value) {
    // One upper zone allowing 10 minutes: 20 minutes in all, 5 at the longest.
    device_config_t config{};
    config.zone_count = 1;
    config.last_lower_zone = 255;
    config.zones[0] = {0, static_cast<std::uint8_t>(value), 255, 10};
    device_counters_t counters{};
    counters.zones[0] = {20, 0, 5, 1};
    TExperiment experiment(&config);
    experiment.copy_counters(counters);
    device_info_t info{};
    const std::vector<std::string> rows = ZoneRows(context, experiment, info);
    ASSERT_EQ(rows.size(), 5u) << value;
    const bool cumulative = value == 0;
    EXPECT_EQ(rows[2], cumulative ? "Cumulative" : "Resettable") << value;
    EXPECT_EQ(rows[4], cumulative ? "0.33 hrs." : "OK") << value;
    EXPECT_EQ(info.state, cumulative ? kStateViolation : 0) << value;

    info = device_info_t{};
    info.state = static_cast<std::uint8_t>(value);
    const bool violated = value == kStateViolation;
    const Identity identity = IdentityLines(context, info);
    EXPECT_EQ(identity.lines.back(), violated ? "VIOLATION" : "OK") << value;
    EXPECT_EQ(identity.badge_kind, violated ? 1 : 0) << value;
    const std::vector<std::string> general = GeneralInfo(context, experiment, info);
    EXPECT_EQ(general.size(), violated ? 11u : 9u) << value;
  }
}

}  // namespace
}  // namespace fm
