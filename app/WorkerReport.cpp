// The report job of the worker, on the window thread: the device object's blocks
// become a sealed report, signed when the request asks, saved where it says.
#include <ctime>
#include <vector>

#include "app/Language.h"
#include "app/SignatureAppearance.h"
#include "app/SignatureTexts.h"
#include "app/Worker.h"
#include "crypto/OpenSsl.h"
#include "device/Device.h"
#include "device/HidBus.h"
#include "platform/EscapeControl.h"
#include "platform/siLang.h"
#include "report/ComposeReport.h"
#include "report/Encoding.h"
#include "resources/TextKeys.h"
#include "signature/SignReport.h"
#include "timestamp/TimestampClient.h"

namespace fm {

void TWorker::ComposeReport() {
  // One time for the page's appearance and the signature itself.
  const std::time_t when = std::time(nullptr);
  SignatureAppearance appearance;
  if (signer_)
    appearance =
        SignatureAppearanceOf(*signer_, when, env_.texts, env_.clock, meaning_, timestamp_url_);
  // The page embeds the glyphs of every line the appearance may draw.
  std::vector<std::string> glyphs_for = appearance.lines;
  if (!appearance.timestamp_line.empty()) glyphs_for.push_back(appearance.timestamp_line);
  const ReportEnvironment environment{
      env_.texts,          env_.clock,
      env_.logo,           env_.save_dialog,
      env_.user,           env_.hid != nullptr && env_.hid->IsSimulated(),
      env_.request.save,   glyphs_for,
      device_->hid_serial, LanguageCode(env_.request.language)};
  std::vector<unsigned char> bytes = SerializeSealed(
      BuildReport(*device_->info, device_->config, *device_->counters, environment));
  // The time-stamping authority's token over the signature value, checked
  // before it is used; one that does not come never costs the report.
  const SignatureTimestamper timestamper =
      timestamp_url_ ? TimestamperAt(*timestamp_url_) : SignatureTimestamper{};
  const bool timestamps = timestamp_url_.has_value() || !timestamp_url_problem_.empty();
  Reason timestamp_problem =
      timestamp_url_problem_.empty() ? Reason{} : Reason::Unworded(timestamp_url_problem_);
  if (signer_ && !bytes.empty()) {
    // A report that was to be signed is never saved unsigned.
    try {
      bytes = SignSealedReport(bytes, *signer_, when, appearance,
                               timestamp_url_ ? &timestamper : nullptr,
                               timestamp_url_ ? &timestamp_problem : nullptr);
    } catch (const SigningError& e) {
      outcome.report.status = SaveOutcome::Status::kFailed;
      outcome.report.cause = SaveOutcome::Cause::kNotSigned;
      outcome.report.error = e.what();
      env_.user.ShowMessage(outcome.report.error);
      return;
    }
  }
  outcome.report =
      SaveSealedBytes(bytes, env_.save_dialog, env_.user, env_.texts, env_.request.save);
  if (simulated_unsigned_ && outcome.report.status == SaveOutcome::Status::kSaved)
    env_.user.ShowMessage(env_.texts.GetTextOrDefault(kIdsSimulatedNotSigned));
  if (signer_ && timestamps && !timestamp_problem.empty() &&
      outcome.report.status == SaveOutcome::Status::kSaved) {
    outcome.timestamp_notice =
        Substitute(env_.texts.GetTextOrDefault(kIdsNotTimestamped),
                   {EscapeControl(timestamp_problem.In(env_.texts.ActiveLanguage())),
                    TimestampCommandFor(outcome.report.path)});
  }
}

}  // namespace fm
