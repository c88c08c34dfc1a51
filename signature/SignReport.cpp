// Seal and signature at once: set the seal, sign, then set the free bits so
// that the whole file's CRC is the one the seal names.
#include "signature/SignReport.h"

#include <algorithm>
#include <memory>
#include <string_view>

#include "identity/SigningIdentity.h"
#include "pdfread/PdfSyntax.h"
#include "platform/Hex.h"
#include "seal/Seal.h"
#include "seal/Validate.h"
#include "signature/CrcSolver.h"
#include "signature/SignatureUpdate.h"

namespace fm {
namespace {

// The CRC the seal's validation computes over these bytes (placeholder put
// back), and whether the seal holds.
std::uint32_t SealCrc(const std::vector<unsigned char>& bytes, bool* valid) {
  ReportValidator validator;
  validator.Feed(bytes.data(), bytes.size());
  *valid = validator.Verdict() == ValidationReason::kValid;
  return validator.Crc();
}

struct SignedUpdate {
  SignatureUpdate update;  // with the signature in /Contents
  CadesSignature cms;
};

// The update with these lines, signed, its free bits not yet chosen.
SignedUpdate SignUpdate(const std::vector<unsigned char>& resealed, const SigningKey& signer,
                        std::time_t when, const SignatureAppearance& appearance,
                        const SignatureTimestamper* timestamper) {
  const std::size_t bound =
      CadesSignatureBound(signer) + (timestamper != nullptr ? kTimestampRoom : 0);
  SignedUpdate out{AppendSignatureUpdate(resealed, bound, PdfDateUtc(when), appearance), {}};
  auto& bytes = out.update.bytes;
  const std::size_t second = out.update.SecondRangeAt();
  std::string content(reinterpret_cast<const char*>(bytes.data()), out.update.contents_at);
  content.append(reinterpret_cast<const char*>(bytes.data()) + second, bytes.size() - second);

  out.cms = MakeCadesSignature(signer, content, timestamper);
  if (out.cms.der.size() > bound) throw SigningError("signing failed: the signature is too large");
  const std::string hex = HexBytesUpper(out.cms.der);
  std::copy(hex.begin(), hex.end(),
            bytes.begin() + static_cast<std::ptrdiff_t>(out.update.contents_at + 1));
  return out;
}

}  // namespace

std::vector<unsigned char> SignSealedReport(const std::vector<unsigned char>& sealed,
                                            const SigningKey& signer, std::time_t when,
                                            const SignatureAppearance& appearance,
                                            const SignatureTimestamper* timestamper,
                                            std::string* timestamp_problem) {
  bool sealed_ok = false;
  const std::uint32_t unsigned_crc = SealCrc(sealed, &sealed_ok);
  if (!sealed_ok) throw SigningError("the report cannot be signed: it carries no valid seal");

  // The seal of the signed file names a CRC other than the unsigned
  // revision's, so that the file cut back to that revision no longer
  // validates (it would pass for a report never signed). The seal stands in
  // the signed bytes, so it is set before the signature is made; the CRC is
  // computed with the placeholder in its place, so setting it changes no CRC.
  const std::uint32_t target = ~unsigned_crc;
  std::vector<unsigned char> resealed = sealed;
  const std::string seal = seal_text(target);
  const std::string_view text(reinterpret_cast<const char*>(resealed.data()), resealed.size());
  const std::size_t seal_at = text.substr(0, text.find('\0')).find(kSealKey);
  std::copy(seal.begin(), seal.end(), resealed.begin() + static_cast<std::ptrdiff_t>(seal_at));

  // The appearance is part of the signed bytes, drawn before the token
  // exists: a page that says it was timestamped is signed again without that
  // line when the authority gives no token (asked once: the second signature
  // goes without).
  SignatureAppearance shown = appearance;
  const bool claims_timestamp =
      timestamper != nullptr && !appearance.lines.empty() && !appearance.timestamp_line.empty();
  if (claims_timestamp) shown.lines.push_back(appearance.timestamp_line);
  SignedUpdate signed_update = SignUpdate(resealed, signer, when, shown, timestamper);
  if (timestamp_problem != nullptr) *timestamp_problem = signed_update.cms.timestamp_problem;
  if (claims_timestamp && !signed_update.cms.timestamped)
    signed_update = SignUpdate(resealed, signer, when, appearance, nullptr);
  const CadesSignature& cms = signed_update.cms;
  auto& bytes = signed_update.update.bytes;
  const std::size_t hex_at = signed_update.update.contents_at + 1;

  // Each free nibble is a digit '0' that may become '1': one bit of the file.
  std::vector<std::size_t> digits;
  std::vector<std::uint32_t> effects;
  for (std::size_t i = 0; i < 2 * kFreeBytes; ++i) {
    const std::size_t at = hex_at + 2 * cms.free_at + i;
    digits.push_back(at);
    effects.push_back(CrcFlipEffect('0' ^ '1', bytes.size() - 1 - at));
  }
  bool unused = false;
  const auto chosen = SolveCrcEffects(effects, target ^ SealCrc(bytes, &unused));
  if (!chosen) throw SigningError("signing failed: the seal cannot be kept");
  for (std::size_t i = 0; i < digits.size(); ++i)
    if ((*chosen)[i]) bytes[digits[i]] = '1';

  bool valid = false;
  SealCrc(bytes, &valid);
  if (!valid) throw SigningError("signing failed: the seal does not hold");
  // bytes is the update's own vector: moved out, not copied.
  // cppcheck-suppress returnStdMoveLocal
  return std::move(bytes);
}

}  // namespace fm
