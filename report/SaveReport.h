// Saving the finished report: serialize it, seal it, ask where it goes, write it
// all or nothing, and open it in the user's viewer.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "pdf/Pdfreport.h"
#include "platform/UserServices.h"
#include "platform/siLang.h"
#include "report/ReportTarget.h"

namespace fm {

struct SaveOutcome {
  enum class Status {
    kSaved,      // written to path and handed to the viewer (or its path shown)
    kCancelled,  // the user cancelled the dialog; nothing was written
    kFailed,     // a write failed and the user gave up; nothing was written
  };
  // Why it failed (kFailed).
  enum class Cause {
    kNone,
    kNotComposed,  // the PDF library could not write the document
    kNotSigned,    // the report was to be signed and could not be
    kFileExists,   // the file is there and was not to be replaced
    kFile,         // the file could not be written (error_code says why)
    kStream,       // the stream did not take the bytes; its owner says why
  };
  Status status = Status::kCancelled;
  Cause cause = Cause::kNone;
  std::string path;    // the file written (kSaved), or the last one tried (kFailed)
  std::string error;   // the last failure's message (kFailed; none for kStream)
  int error_code = 0;  // kFile, kFileExists: the system's error number (errno)
};

// The document as the PDF library wrote it, sealed. Frees the report (and its
// document) before it returns.
std::vector<unsigned char> SerializeSealed(std::unique_ptr<TpdfReport> report);

// Saves the sealed (and maybe signed) bytes where target says: kAskUser asks
// for the file name with the dialog's proposed name, kPath tries target.path
// once, kStream writes the bytes to target.stream (a failure is kFailed without
// a message: the stream's owner tells why). Empty bytes (the PDF library
// refused to write the document) are kFailed, kNotComposed, and never saved. A
// file is saved with SaveFile: through a symbolic link to the file it names,
// all or nothing, keeping what the file had; only a regular file is replaced,
// and only when dialog.ReplaceExisting (kPath: target.replace) is set. When
// that fails the user is told which file (its name escaped, see
// EscapeControl) and why, and the dialog comes back, so another name can be
// chosen without reading the indicator again; cancelling ends with nothing
// written.
SaveOutcome SaveSealedBytes(const std::vector<unsigned char>& bytes, TSaveDialog& dialog,
                            UserServices& user, const TsiLang& texts,
                            const ReportTarget& target = {});

// SerializeSealed, then SaveSealedBytes.
SaveOutcome SaveSealedReport(std::unique_ptr<TpdfReport> report, TSaveDialog& dialog,
                             UserServices& user, const TsiLang& texts,
                             const ReportTarget& target = {});

}  // namespace fm
