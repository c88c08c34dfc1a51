// What a report's signature shows on its page, in the report's language, and
// which meanings of a signature can stand there at all.
#pragma once

#include <ctime>
#include <optional>
#include <string>

#include "cms/CadesSignature.h"
#include "platform/LocaleClock.h"
#include "platform/siLang.h"
#include "signature/SignatureUpdate.h"

namespace fm {

// Who signed (the certificate's common name and organisation), when (in UTC
// and in the local time with its offset) and what the signature means: the
// identity's meaning as typed, or "Issued by" in texts' language when it has
// none (also the /Reason). With a time-stamping authority's URL, the line
// "Timestamped by HOST" that is drawn only once the token came (and only
// when it fits: TimestampHostProblem).
SignatureAppearance SignatureAppearanceOf(const SigningKey& signer, std::time_t when,
                                          const TsiLang& texts, const LocaleClock& clock,
                                          const std::optional<std::string>& meaning,
                                          const std::optional<std::string>& timestamp_url);

// Why meaning (UTF-8) cannot be a signature's meaning, in texts' language:
// it holds control characters, or characters the page's face cannot print
// (its texts are Windows-1251), or its line would not fit the appearance in
// either language of the report. Empty: it can (as typed, never shortened).
std::string MeaningProblem(const std::string& meaning, const TsiLang& texts);

// Why the line naming the time-stamping authority of url (http:// or
// https://) would not fit the appearance in either language, in texts'
// language; empty: it fits. Such an authority is still asked, and its line
// left off the page (never drawn cut short).
std::string TimestampHostProblem(const std::string& url, const TsiLang& texts);

}  // namespace fm
