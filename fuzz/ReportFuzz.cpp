// Fuzz target: the indicator's three blocks as arbitrary bytes through the zone
// model, the zone evaluation and the whole report, composed into memory, then
// sealed and validated. Whatever an indicator sends, the report must come out
// as a sealed document that validates, with the verdict its zones call for, a
// proposed file name that is one safe name, and inside it the data file that
// validation reads back as dump's record of the blocks as they were sent.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "check/ReportInfo.h"
#include "model/Blocks.h"
#include "record/DumpRecord.h"
#include "report/ComposeReport.h"
#include "report/SaveReport.h"
#include "seal/Validate.h"
#include "support/ReportFixture.h"

namespace {

// The next sizeof(Block) bytes of the input, zeros past its end.
template <typename Block>
Block Take(const std::uint8_t*& data, std::size_t& size) {
  Block block{};
  const std::size_t n = size < sizeof(Block) ? size : sizeof(Block);
  if (n > 0) std::memcpy(&block, data, n);
  data += n;
  size -= n;
  return block;
}

[[noreturn]] void Fail(const char* what) {
  std::fprintf(stderr, "%s\n", what);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static fm::test::ReportFixture fixture;

  // The replies in the order the indicator sends them.
  fm::device_info_t info = Take<fm::device_info_t>(data, size);
  const fm::device_config_t config = Take<fm::device_config_t>(data, size);
  const fm::device_counters_t counters = Take<fm::device_counters_t>(data, size);

  const fm::IndicatorBlocks sent{info, config, counters, std::nullopt};
  bool violated = info.state == fm::kStateViolation;
  for (int zone = 0; zone < fm::ZonesInUse(config); ++zone) {
    const fm::zone_config_t entry = fm::ZoneConfig(config, zone);
    violated = violated || !fm::ZoneInOrder(entry, fm::ZoneCounter(config, counters.zones, zone));
  }

  fixture.save_dialog = fm::MakeReportSaveDialog();
  std::unique_ptr<fm::TpdfReport> report =
      fm::BuildReport(info, config, counters, fixture.Environment());
  if ((info.state == fm::kStateViolation) != violated) Fail("wrong verdict for the indicator");
  // BuildReport never asks the user anything.
  const fm::test::ScriptedUserServices& user = fixture.user;
  if (!user.messages.empty() || !user.proposed_names.empty() || !user.opened.empty()) {
    Fail("the user was asked");
  }

  const std::string& name = fixture.save_dialog.FileName;
  if (name.empty() || name.front() == '.') Fail("no safe file name");
  for (const char c : name) {
    if (static_cast<unsigned char>(c) < 0x20 || c == '/') Fail("no safe file name");
  }

  const std::vector<unsigned char> bytes = fm::SerializeSealed(std::move(report));
  if (bytes.size() < 5 || std::memcmp(bytes.data(), "%PDF-", 5) != 0) Fail("not a PDF");
  if (!fm::ValidateReportBytes(bytes.data(), bytes.size())) Fail("the sealed report is invalid");

  const fm::ReportInfo read = fm::ParseReportInfo(
      std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  if (!read.data) Fail("no data file read back");
  const nlohmann::ordered_json& carried = *read.data;
  // Each of dump's keys as dump writes it, through the text and back.
  const nlohmann::ordered_json record = fm::DumpRecord(sent, fixture.locale);
  for (const auto& [key, value] : record.items()) {
    if (!carried.contains(key) || carried[key] != nlohmann::ordered_json::parse(value.dump()))
      Fail("the data file differs from dump's record");
  }
  if (carried.value("file_name_stem", "") != name || carried.value("simulated", true))
    Fail("the data file names another report");
  return 0;
}
