// The table's columns and rows, from a verdict and the data its report carries.
#include "cli/ValidateTable.h"

#include <initializer_list>
#include <nlohmann/json.hpp>

#include "platform/Utf8.h"
#include "trust/SignatureCheck.h"

namespace fm::cli {
namespace {

using nlohmann::ordered_json;

// The indicator has room for eight zones; each has its two columns, empty
// where a zone is not in use.
constexpr int kTableZones = 8;

std::string ValidUtf8(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size();) {
    char32_t code = 0;
    const std::string_view rest(text.data() + i, text.size() - i);
    if (const std::size_t length = Utf8CharLength(rest, code)) {
      out.append(rest.substr(0, length));
      i += length;
    } else {
      AppendUtf8(U'\uFFFD', out);
      i += Utf8SequenceLength(rest);
    }
  }
  return out;
}

// The value at path in data, or null where any step is missing or no object.
const ordered_json* At(const ordered_json& data, std::initializer_list<const char*> path) {
  const ordered_json* at = &data;
  for (const char* key : path) {
    if (!at->is_object()) return nullptr;
    const auto next = at->find(key);
    if (next == at->end()) return nullptr;
    at = &*next;
  }
  return at;
}

// A value of the data as a cell: a string as it is, a number and a boolean as
// JSON writes them (so that the cell equals dump --json's value), else empty.
std::string Cell(const ordered_json* value) {
  if (value == nullptr) return {};
  if (value->is_string()) return value->get<std::string>();
  if (value->is_number() || value->is_boolean()) return value->dump();
  return {};
}

const char* SignatureStateKey(SignatureState state) {
  switch (state) {
    case SignatureState::kNotSigned:
      return "not signed";
    case SignatureState::kTrusted:
      return "trusted";
    case SignatureState::kNotTrusted:
      return "not trusted";
    case SignatureState::kBroken:
      return "broken";
  }
  return "broken";
}

}  // namespace

std::vector<std::string> TableColumns() {
  std::vector<std::string> columns = {"name",
                                      "verdict",
                                      "reason",
                                      "signature",
                                      "signer",
                                      "timestamp",
                                      "simulated",
                                      "report_number",
                                      "indicator_serial",
                                      "run_number",
                                      "first_reading_utc",
                                      "last_reading_utc",
                                      "elapsed_hours",
                                      "indicator_verdict"};
  for (int z = 0; z < kTableZones; ++z) {
    columns.push_back("zone_" + std::to_string(z) + "_verdict");
    columns.push_back("zone_" + std::to_string(z) + "_limit_celsius");
  }
  return columns;
}

std::string CsvField(const std::string& text, bool outside) {
  std::string field = ValidUtf8(text);
  if (outside && !field.empty() && std::string_view("=+-@\t\r").find(field[0]) != std::string::npos)
    field.insert(0, 1, '\'');
  if (field.find_first_of(",\"\r\n") == std::string::npos) return field;
  std::string quoted = "\"";
  for (const char c : field) {
    quoted += c;
    if (c == '"') quoted += '"';
  }
  return quoted + '"';
}

ReportTable::ReportTable(std::ostream& out) : out_(out) {
  // The mark is what makes a spreadsheet opened by double-click read UTF-8.
  out_ << "\xEF\xBB\xBF";
  const std::vector<std::string> columns = TableColumns();
  for (std::size_t i = 0; i < columns.size(); ++i) out_ << (i ? "," : "") << columns[i];
  out_ << "\r\n";
  out_.flush();
}

void ReportTable::Row(const ReportVerdict& verdict) {
  const bool valid = verdict.Valid();
  std::vector<std::string> row;
  row.push_back(CsvField(verdict.path, true));
  row.push_back(valid ? "valid" : "invalid");
  row.push_back(CsvField(valid ? "" : verdict.reason));
  // The signature's state wherever it was looked at; who signed it even when
  // it is broken (that comes from the signature, not from the report).
  const auto& signature = verdict.signature;
  const SignatureState state = signature ? StateOf(*signature) : SignatureState::kNotSigned;
  row.push_back(signature ? SignatureStateKey(state) : "");
  row.push_back(
      signature && state != SignatureState::kNotSigned ? CsvField(signature->subject, true) : "");
  // The trusted time the signer was judged at, as --json's timestamp gives it.
  row.push_back(signature && signature->timestamp ? signature->timestamp->time : "");
  // What the report says of itself, only for a valid report: a file that
  // fails is no report to take data from.
  const ReportInfo& info = verdict.info;
  row.push_back(valid ? (info.simulated ? "true" : "false") : "");
  const ordered_json none;
  const ordered_json& data = valid && info.data ? *info.data : none;
  // A report of an earlier version carries no data: its number is its title.
  row.push_back(CsvField(info.data ? Cell(At(data, {"report_number"}))
                         : valid   ? info.number
                                   : "",
                         true));
  row.push_back(CsvField(Cell(At(data, {"info", "serial"})), true));
  row.push_back(Cell(At(data, {"info", "run_number"})));
  row.push_back(Cell(At(data, {"info", "first_reading_time", "utc"})));
  row.push_back(Cell(At(data, {"info", "last_reading_time", "utc"})));
  row.push_back(Cell(At(data, {"info", "elapsed_hours"})));
  row.push_back(Cell(At(data, {"verdict"})));
  std::vector<std::string> zones(2 * kTableZones);
  if (const ordered_json* list = At(data, {"zones"}); list != nullptr && list->is_array()) {
    for (const ordered_json& zone : *list) {
      const ordered_json* number = At(zone, {"zone"});
      if (number == nullptr || !number->is_number_unsigned()) continue;
      const auto z = number->get<std::uint64_t>();
      if (z >= kTableZones) continue;
      zones[2 * z] = Cell(At(zone, {"verdict"}));
      zones[2 * z + 1] = Cell(At(zone, {"limit_celsius"}));
    }
  }
  for (std::string& zone : zones) row.push_back(CsvField(zone));
  for (std::size_t i = 0; i < row.size(); ++i) out_ << (i ? "," : "") << row[i];
  out_ << "\r\n";
  out_.flush();
}

}  // namespace fm::cli
