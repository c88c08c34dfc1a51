// The signature's state as the user reads it beside the verdict (validate's
// lines, the verdict box), in the language of the messages. The machine-readable
// forms (--json, the job's reasons) stay as sign/ words them.
#pragma once

#include <string>

#include "platform/siLang.h"
#include "sign/VerifySignature.h"

namespace fm {

// "signed by CN=… (SHA-256 AB:…, at …), trusted", "signature does not match: …"
// or "not signed".
std::string SignatureStateLine(const TsiLang& texts, const SignatureCheck& check);

// Why the signature makes a report with a sound seal invalid: a mismatch, no
// signature or an untrusted signer where one is required.
std::string SignatureRefusalLine(const TsiLang& texts, const SignatureCheck& check);

}  // namespace fm
