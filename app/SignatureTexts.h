// The signature's lines as the user reads them beneath the verdict (validate's
// lines, the verdict box), in the language of the messages, reasons and all.
// The machine-readable forms (--json, the job's reasons) stay in the English
// words the signature stack gives them.
#pragma once

#include <string>
#include <vector>

#include "check/CheckReport.h"
#include "platform/siLang.h"
#include "trust/SignatureCheck.h"

namespace fm {

// The most characters of a certificate's subject shown.
inline constexpr std::size_t kMaxSubjectShown = 200;

// Why a matching signature is not trusted, in the language of texts.
std::string NotTrustedReason(const TsiLang& texts, const SignatureCheck& check);

// The signature's state on a line of its own: "Signature trusted", "Signature
// NOT trusted: …", "Signature BROKEN: …", "not signed".
std::string SignatureStateLine(const TsiLang& texts, const SignatureCheck& check);

// Why a report is invalid, as validate prints it on standard error, in the
// language of texts: the seal's reason, or the signature's ("signature does
// not match: …", "not signed", "signer not trusted: …"); the English words are
// those of check.reason.
std::string InvalidReason(const TsiLang& texts, const ReportCheck& check);

// The lines below it for a signature that could be read: the signer's subject
// quoted (so nothing in it can pass for our wording), the certificate's
// fingerprint and signing time, and for a trusted one the certificate that
// made it trusted.
std::vector<std::string> SignerLines(const TsiLang& texts, const SignatureCheck& check);

// The command that adds the timestamp later, to be copied from the message
// into the platform's shell: the saved file quoted where it needs it (single
// quotes on Linux, double quotes on Windows), controls escaped; "FILE" for a
// report written to a stream, which has no name.
std::string TimestampCommandFor(const std::string& path);

}  // namespace fm
