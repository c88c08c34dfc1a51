// Sealed saving of the report.
#include "report/SaveReport.h"

#include <cerrno>
#include <cstring>

#include "platform/EscapeControl.h"
#include "platform/SaveFile.h"
#include "platform/SystemError.h"
#include "resources/TextKeys.h"
#include "seal/Seal.h"

namespace fm {
namespace {

// The reason of a failed save in the language of the messages: the system's
// own text of its error where that is what the reason says.
std::string ReasonText(const EStreamError& e, const TsiLang& texts) {
  if (e.Code() == 0 || e.Reason() != std::strerror(e.Code())) return e.Reason();
  return SystemErrorText(e.Code(), texts.GetTextOrDefault(kIdsMessagesLocale));
}

// The file the next attempt writes and whether it may replace one: the dialog's
// answer, or a path given in advance the first time only (nobody is there to
// choose another).
bool NextFile(const ReportTarget& target, TSaveDialog& dialog, UserServices& user, bool first,
              std::string& path, bool& replace) {
  if (target.kind == ReportTarget::Kind::kAskUser) {
    if (!user.ExecuteSaveDialog(dialog)) return false;
    path = dialog.FileName;
    replace = dialog.ReplaceExisting;
    return true;
  }
  if (!first) return false;
  path = target.path;
  if (path.empty()) {
    path = dialog.FileName;
    if (!dialog.DefaultExt.empty()) path += "." + dialog.DefaultExt;
  }
  replace = target.replace;
  return true;
}

}  // namespace

std::vector<unsigned char> SerializeSealed(std::unique_ptr<TpdfReport> report) {
  std::vector<unsigned char> bytes = SaveToMemory(report->doc);
  report.reset();  // the document is not needed past this point
  SealReport(bytes.data(), bytes.size());
  return bytes;
}

SaveOutcome SaveSealedReport(std::unique_ptr<TpdfReport> report, TSaveDialog& dialog,
                             UserServices& user, const TsiLang& texts, const ReportTarget& target) {
  return SaveSealedBytes(SerializeSealed(std::move(report)), dialog, user, texts, target);
}

SaveOutcome SaveSealedBytes(const std::vector<unsigned char>& bytes, TSaveDialog& dialog,
                            UserServices& user, const TsiLang& texts, const ReportTarget& target) {
  SaveOutcome outcome;
  if (bytes.empty()) {
    // The PDF library refuses to write a document once one of its calls failed;
    // an empty file must not pass for a report.
    outcome.status = SaveOutcome::Status::kFailed;
    outcome.cause = SaveOutcome::Cause::kNotComposed;
    outcome.error = texts.GetTextOrDefault(kIdsComposeFailed);
    user.ShowMessage(outcome.error);
    return outcome;
  }
  if (target.kind == ReportTarget::Kind::kStream) {
    // The stream's owner knows why it failed and says so.
    const bool written = target.stream->write(reinterpret_cast<const char*>(bytes.data()),
                                              static_cast<std::streamsize>(bytes.size())) &&
                         target.stream->flush();
    outcome.status = written ? SaveOutcome::Status::kSaved : SaveOutcome::Status::kFailed;
    if (!written) outcome.cause = SaveOutcome::Cause::kStream;
    return outcome;
  }
  std::string path;
  bool replace = false;
  for (bool first = true; NextFile(target, dialog, user, first, path, replace); first = false) {
    try {
      SaveFile(path, bytes.data(), bytes.size(), replace);
    } catch (const EStreamError& e) {
      outcome.status = SaveOutcome::Status::kFailed;
      outcome.cause = e.Code() == EEXIST && !replace ? SaveOutcome::Cause::kFileExists
                                                     : SaveOutcome::Cause::kFile;
      outcome.error_code = e.Code();
      // The name comes from the user or a script: it may not add a line to the message.
      outcome.error = Substitute(texts.GetTextOrDefault(kIdsSaveFailed),
                                 {EscapeControl(path), ReasonText(e, texts)});
      outcome.path = path;
      user.ShowMessage(outcome.error);
      continue;
    }
    outcome = {SaveOutcome::Status::kSaved, SaveOutcome::Cause::kNone, path, {}, 0};
    // Without a viewer to show it, the user learns at least where it went.
    if (target.open && !user.OpenDocument(path)) {
      user.ShowMessage(
          Substitute(texts.GetTextOrDefault(kIdsSavedNoViewer), {EscapeControl(path)}));
    }
    break;
  }
  return outcome;
}

}  // namespace fm
