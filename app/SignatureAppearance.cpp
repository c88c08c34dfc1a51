// The signature's appearance from the text table, and the meanings it takes.
#include "app/SignatureAppearance.h"

#include <cstdio>

#include "crypto/OpenSsl.h"
#include "platform/HttpPost.h"
#include "platform/Utf8.h"
#include "report/ComposeReport.h"
#include "report/Encoding.h"
#include "resources/Languages.h"
#include "resources/TextKeys.h"
#include "resources/TextTable.h"

namespace fm {
namespace {

// "2027-01-04 10:37:55".
std::string DateTime(const LocalTime& t) {
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", t.year, t.month, t.day, t.hour,
                t.minute, t.second);
  return text;
}

// C0 and C1 controls and DEL: none can be drawn, and some would move the text.
bool HoldsControl(const std::string& utf8) {
  for (std::size_t i = 0; i < utf8.size();) {
    char32_t code = 0;
    const std::string_view rest(utf8.data() + i, utf8.size() - i);
    const std::size_t length = Utf8CharLength(rest, code);
    if (length == 0) {
      // The step over a bad sequence must be at least one byte, or the loop would not end.
      i += Utf8SequenceLength(rest);
      continue;  // not UTF-8: the round trip through Windows-1251 refuses it
    }
    // The test is on decoded characters, not bytes: Cyrillic "р" (U+0440) is stored as D1 80, and
    // its second byte alone would look like a C1 control.
    if (code < 0x20 || (code >= 0x7F && code < 0xA0)) return true;
    i += length;
  }
  return false;
}

// Whether the text of key with value fits the appearance's line in both
// languages of the report.
bool FitsInEither(const char* key, const std::string& value) {
  for (const int language : {kEnglish, kRussian}) {
    const TsiLang in(WorkerFrmTexts(), language);
    const std::string line = ToCp1251(Substitute(in.GetTextOrDefault(key), {value}));
    // The width is taken from the Windows-1251 text with the value already put in, the same form
    // SignatureAppearanceOf stores. A line exactly kAppearanceWidth wide still fits.
    if (RegularFaceWidth(line, kAppearanceTextSize) > kAppearanceWidth) return false;
  }
  return true;
}

}  // namespace

SignatureAppearance SignatureAppearanceOf(const SigningKey& signer, std::time_t when,
                                          const TsiLang& texts, const LocaleClock& clock,
                                          const std::optional<std::string>& meaning,
                                          const std::optional<std::string>& timestamp_url) {
  const LocalTime local = clock.ToLocal(when);
  // The sign is taken off first because division and remainder would otherwise both carry it. An
  // offset of -12600 seconds becomes 12600, giving 3 hours and 1800 / 60 = 30 minutes, printed as
  // "-03:30".
  const long offset = local.utc_offset < 0 ? -local.utc_offset : local.utc_offset;
  char zone[48];
  std::snprintf(zone, sizeof zone, "%c%02ld:%02ld", local.utc_offset < 0 ? '-' : '+', offset / 3600,
                offset % 3600 / 60);
  SignatureAppearance appearance;
  // Set before the lines are built, since the third line prints it. An empty meaning counts as
  // none. The reason is kept as it is, while the lines are converted to Windows-1251.
  appearance.reason =
      meaning && !meaning->empty() ? *meaning : texts.GetTextOrDefault(kIdsDefaultMeaning);
  for (const std::string& line :
       {Substitute(texts.GetTextOrDefault(kIdsAppearanceSigner),
                   {CertificatePrintedName(signer.certificate.get())}),
        Substitute(texts.GetTextOrDefault(kIdsAppearanceTime),
                   {DateTime(ToUtc(when)), DateTime(local), zone}),
        Substitute(texts.GetTextOrDefault(kIdsAppearanceMeaning), {appearance.reason})})
    appearance.lines.push_back(ToCp1251(line));
  // With no host in the URL, or a line too wide in either language, timestamp_line keeps its
  // initial value. TimestampHostProblem makes the same test, so the two must change together.
  if (timestamp_url) {
    const std::string host = HttpUrlHost(*timestamp_url);
    if (!host.empty() && FitsInEither(kIdsAppearanceTimestamped, host))
      appearance.timestamp_line =
          ToCp1251(Substitute(texts.GetTextOrDefault(kIdsAppearanceTimestamped), {host}));
  }
  return appearance;
}

std::string MeaningProblem(const std::string& meaning, const TsiLang& texts) {
  // Controls are looked for first, because Windows-1251 has codes for the C0 ones and the round
  // trip below cannot be relied on to refuse them.
  if (HoldsControl(meaning)) return texts.GetTextOrDefault(kIdsMeaningControl);
  // Converting there and back finds what the code page lacks: a Chinese character, for instance,
  // cannot return as itself, so the strings differ.
  const std::string cp1251 = ToCp1251(meaning);
  // 0x98 is no character of the code page, however it came back.
  if (FromCp1251(cp1251) != meaning || cp1251.find('\x98') != std::string::npos)
    return Substitute(texts.GetTextOrDefault(kIdsMeaningNotDrawable), {meaning});
  if (!FitsInEither(kIdsAppearanceMeaning, meaning))
    return Substitute(texts.GetTextOrDefault(kIdsMeaningTooLong), {meaning});
  return {};
}

std::string TimestampHostProblem(const std::string& url, const TsiLang& texts) {
  const std::string host = HttpUrlHost(url);
  // A URL without a host gives no problem, as no line would be made for it.
  if (host.empty() || FitsInEither(kIdsAppearanceTimestamped, host)) return {};
  return Substitute(texts.GetTextOrDefault(kIdsTimestampHostTooLong), {host});
}

}  // namespace fm
