// The report's data file, made and read back.
#include "record/ReportData.h"

namespace fm {
namespace {

// A record nests four deep (zones, a zone, a time); the parser recurses per
// level, so a file from outside is refused before it could exhaust the stack.
constexpr int kMaxDepth = 8;

bool NestsWithin(std::string_view text, int limit) {
  int depth = 0;
  bool in_string = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (in_string) {
      if (c == '\\') {
        ++i;
      } else if (c == '"') {
        in_string = false;
      }
    } else if (c == '"') {
      in_string = true;
    } else if (c == '{' || c == '[') {
      if (++depth > limit) return false;
    } else if (c == '}' || c == ']') {
      --depth;
    }
  }
  return true;
}

}  // namespace

nlohmann::ordered_json ReportDataRecord(const IndicatorBlocks& blocks, const LocaleClock& clock,
                                        const ReportFacts& facts) {
  nlohmann::ordered_json record = DumpRecord(blocks, clock);
  record["report_number"] = facts.report_number;
  record["file_name_stem"] = facts.file_name_stem;
  record["language"] = facts.language;
  record["simulated"] = facts.simulated;
  return record;
}

std::optional<nlohmann::ordered_json> ParseReportData(std::string_view text) {
  if (text.size() > kMaxReportDataBytes || !NestsWithin(text, kMaxDepth)) return std::nullopt;
  nlohmann::ordered_json data = nlohmann::ordered_json::parse(text, nullptr, false);
  if (data.is_discarded() || !data.is_object()) return std::nullopt;
  const auto schema = data.find("schema");
  if (schema == data.end() || *schema != 1) return std::nullopt;
  return data;
}

}  // namespace fm
