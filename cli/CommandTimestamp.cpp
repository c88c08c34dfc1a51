// Each report checked as validate checks it, updated in memory, then saved
// as the report command saves: nothing is written until the whole update is
// at hand, and a file that cannot take one is left as it was.
#include "cli/CommandTimestamp.h"

#include <iostream>

#include "app/SignatureTexts.h"
#include "check/CheckReport.h"
#include "cli/CommandLineRequest.h"
#include "cli/ExitStatus.h"
#include "cli/Options.h"
#include "identity/SigningIdentity.h"
#include "pdfread/PdfDocument.h"
#include "platform/DataFolders.h"
#include "platform/EscapeControl.h"
#include "platform/Exception.h"
#include "platform/FileStream.h"
#include "platform/HttpPost.h"
#include "platform/SaveFile.h"
#include "resources/TextKeys.h"
#include "resources/TextTable.h"
#include "signature/LongTermUpdate.h"
#include "timestamp/TimestampClient.h"
#include "timestamp/TimestampToken.h"

namespace fm::cli {
namespace {

// A revocation list is larger than a token but far smaller than this.
constexpr std::size_t kMaxCrlBytes = 4 << 20;

// How one file ended.
enum class Done { kTimestamped, kRefused, kFailed };

// The line's time and authority: when the new token says so, by whom.
std::string Stamped(const TsiLang& texts, const std::string& file, const LongTermUpdate& update) {
  const Pkcs7Ptr token = ReadTimestampToken(update.token);
  TstInfoPtr info(token ? PKCS7_to_TS_TST_INFO(token.get()) : nullptr);
  const auto when = info ? TimestampTime(info.get()) : std::nullopt;
  X509* tsa = token ? TimestampSigner(token.get()) : nullptr;
  const bool renewal = update.field != "DocumentTimestamp1";
  return Substitute(
      texts.GetTextOrDefault(renewal ? kIdsTimestampRenewed : kIdsTimestampAdded),
      {EscapeControl(file), when ? TimestampTimeText(*when) : "?",
       QuoteOutsideText(tsa != nullptr ? CertificateSubject(tsa) : "", kMaxSubjectShown)});
}

Done TimestampFile(const std::string& file, const TsiLang& texts, const TrustStore& trust,
                   const SignatureTimestamper& timestamper, const CrlFetcher* fetch_crl,
                   LongTermMemory& memory, std::ostream& out, std::ostream& err) {
  auto fail = [&](const std::string& why, Done done) {
    err << Substitute(texts.GetTextOrDefault(kIdsNotTimestampedFile), {EscapeControl(file), why})
        << '\n';
    return done;
  };
  std::vector<unsigned char> bytes;
  try {
    // The verdict and the bytes of one open file: what was judged is what is
    // updated. A file that cannot be opened is no report, as for validate.
    std::optional<TFileStream> opened;
    try {
      opened.emplace(file);
    } catch (const EFOpenError& e) {
      return fail(
          Substitute(texts.GetTextOrDefault(kIdsTimestampInvalid), {EscapeControl(e.Reason())}),
          Done::kRefused);
    }
    TFileStream& stream = *opened;
    const ReportCheck check = CheckOpenedReport(stream, {}, trust);
    if (!check.valid)
      return fail(
          Substitute(texts.GetTextOrDefault(kIdsTimestampInvalid), {InvalidReason(texts, check)}),
          Done::kRefused);
    if (!check.signature || check.signature->status != SignatureStatus::kSigned)
      return fail(texts.GetTextOrDefault(kIdsTimestampUnsigned), Done::kRefused);
    bytes.resize(static_cast<std::size_t>(stream.Size()));
    FilePdfSource source(stream);
    if (source.ReadAt(0, bytes.data(), bytes.size()) != bytes.size())
      throw EReadError(file + ": the file changed while it was read",
                       "the file changed while it was read");
    // A file that may not be written is found before the authority is asked.
    CheckSaveTarget(file, true);
  } catch (const EStreamError& e) {
    return fail(EscapeControl(e.Reason()), Done::kFailed);
  }

  LongTermUpdate update;
  try {
    update = AppendLongTermUpdate(bytes, timestamper, fetch_crl, &memory);
  } catch (const SigningError& e) {
    return fail(Substitute(texts.GetTextOrDefault(kIdsTimestampNotMade), {EscapeControl(e.what())}),
                Done::kFailed);
  }
  try {
    SaveFile(file, update.bytes.data(), update.bytes.size(), true);
  } catch (const EStreamError& e) {
    return fail(EscapeControl(e.Reason()), Done::kFailed);
  }
  out << Stamped(texts, file, update) << '\n';
  return Done::kTimestamped;
}

}  // namespace

int RunTimestamp(const TimestampOptions& options, const SignatureTimestamper& timestamper,
                 const CrlFetcher* fetch_crl, std::ostream& out, std::ostream& err) {
  const TsiLang texts(WorkerFrmTexts(), options.language);
  // Only whether each signature matches is asked here: trust is the
  // auditor's to judge, with the anchors of the one who validates.
  const TrustStore trust(TrustSettings{}, std::time(nullptr));
  // One authority for all the files: its certificates and the revocation
  // lists are learnt once.
  LongTermMemory memory;
  bool refused = false, failed = false;
  for (const std::string& file : options.files) {
    const Done done = TimestampFile(file, texts, trust, timestamper, fetch_crl, memory, out, err);
    refused = refused || done == Done::kRefused;
    failed = failed || done == Done::kFailed;
    out.flush();
  }
  return failed ? kExitNotWritten : refused ? kExitInvalid : kExitOk;
}

int TimestampCommand(const CommandLine& line, std::ostream& err) {
  std::optional<std::string> url = line.timestamp_url;
  if (!url) {
    try {
      url = ReadTimestampUrl(SigningFolder());
    } catch (const SigningError& e) {
      return UsageError(err, std::string("timestamp: ") + e.what());
    }
  }
  if (!url || url->empty())
    return UsageError(err,
                      "timestamp: no time-stamping authority: give --timestamp-url URL, or set "
                      "one for the signing identity with frostmark-cli signing set "
                      "--timestamp-url URL");
  if (!IsHttpUrl(*url))
    return UsageError(err, "timestamp: --timestamp-url: not an http:// or https:// URL: " + *url);
  const SignatureTimestamper timestamper = TimestamperAt(*url);
  // A list that cannot be had leaves the update without it: it only helps a
  // verifier, and the signature's worth does not hang on it.
  const CrlFetcher fetch_crl = [](const std::string& crl_url) {
    HttpLimits limits;
    limits.max_answer = kMaxCrlBytes;
    HttpAnswer answer = HttpGet(crl_url, limits);
    return answer.Ok() ? std::optional(std::move(answer.body)) : std::nullopt;
  };
  return RunTimestamp({line.files, *url, LanguageOf(line)}, timestamper, &fetch_crl, std::cout,
                      err);
}

}  // namespace fm::cli
