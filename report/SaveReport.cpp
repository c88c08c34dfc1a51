// Sealed saving of the report.
#include "report/SaveReport.h"

#include "platform/EscapeControl.h"
#include "platform/SaveFile.h"
#include "resources/TextKeys.h"
#include "seal/Seal.h"

namespace fm {

std::vector<unsigned char> SerializeSealed(std::unique_ptr<TpdfReport> report) {
  std::vector<unsigned char> bytes = SaveToMemory(report->doc);
  report.reset();  // the document is not needed past this point
  SealReport(bytes.data(), bytes.size());
  return bytes;
}

SaveOutcome SaveSealedReport(std::unique_ptr<TpdfReport> report, TSaveDialog& dialog,
                             UserServices& user, const TsiLang& texts) {
  const std::vector<unsigned char> bytes = SerializeSealed(std::move(report));
  SaveOutcome outcome;
  if (bytes.empty()) {
    // The PDF library refuses to write a document once one of its calls failed;
    // an empty file must not pass for a report.
    outcome.status = SaveOutcome::Status::kFailed;
    outcome.error = texts.GetTextOrDefault(kIdsComposeFailed);
    user.ShowMessage(outcome.error);
    return outcome;
  }
  while (user.ExecuteSaveDialog(dialog)) {
    try {
      SaveFile(dialog.FileName, bytes.data(), bytes.size(), dialog.ReplaceExisting);
    } catch (const EStreamError& e) {
      outcome.status = SaveOutcome::Status::kFailed;
      // The name comes from the user or a script: it may not add a line to the message.
      outcome.error = Substitute(texts.GetTextOrDefault(kIdsSaveFailed),
                                 {EscapeControl(dialog.FileName), e.Reason()});
      user.ShowMessage(outcome.error);
      continue;
    }
    outcome.status = SaveOutcome::Status::kSaved;
    outcome.path = dialog.FileName;
    outcome.error.clear();
    // Without a viewer to show it, the user learns at least where it went.
    if (!user.OpenDocument(dialog.FileName)) {
      user.ShowMessage(
          Substitute(texts.GetTextOrDefault(kIdsSavedNoViewer), {EscapeControl(dialog.FileName)}));
    }
    break;
  }
  return outcome;
}

}  // namespace fm
