// Validation of each named file, with the verdict texts of the text table and
// the reason for every invalid one.
#include "cli/CommandValidate.h"

#include <unistd.h>

#include <nlohmann/json.hpp>

#include "app/ResultCode.h"
#include "cli/ExitStatus.h"
#include "platform/EscapeControl.h"
#include "seal/Validate.h"

namespace fm::cli {

namespace {

using nlohmann::ordered_json;

bool IsUtf8(const std::string& text) {
  try {
    (void)ordered_json(text).dump();
    return true;
  } catch (const ordered_json::type_error&) {
    return false;
  }
}

std::string Hex(const std::string& bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string hex;
  for (const char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    hex += kDigits[byte >> 4];
    hex += kDigits[byte & 0xF];
  }
  return hex;
}

}  // namespace

int RunValidate(const std::vector<std::string>& files, const ValidateOptions& options,
                const TsiLang& texts, std::ostream& out, std::ostream& err) {
  int status = kExitOk;
  ordered_json list = ordered_json::array();
  for (const std::string& file : files) {
    const ValidationReason reason =
        file == "-" ? CheckReportDescriptor(STDIN_FILENO) : CheckReportFile(file);
    const bool valid = reason == ValidationReason::kValid;
    if (!valid) status = kExitInvalid;
    if (options.quiet) continue;
    if (!valid) err << EscapeControl(file) << ": " << ValidationReasonText(reason) << '\n';
    if (!options.json) {
      out << EscapeControl(file) << ": "
          << ResultMessage(texts, valid ? kResultValid : kResultInvalid) << '\n';
      continue;
    }
    // The name exactly as given; one that is not UTF-8 gets U+FFFD for its bad
    // bytes when dumped, and its bytes in hex beside it.
    ordered_json entry{
        {"name", file},
        {"verdict", valid ? "valid" : "invalid"},
        {"reason", valid ? ordered_json(nullptr) : ordered_json(ValidationReasonText(reason))}};
    if (!IsUtf8(file)) entry["name_hex"] = Hex(file);
    list.push_back(std::move(entry));
  }
  if (options.json) {
    const ordered_json document{{"schema", 1}, {"valid", status == kExitOk}, {"files", list}};
    out << document.dump(2, ' ', false, ordered_json::error_handler_t::replace) << '\n';
  }
  out.flush();
  return status;
}

}  // namespace fm::cli
