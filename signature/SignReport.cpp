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
#include "signature/SealFreeBits.h"
#include "signature/SignatureUpdate.h"

namespace fm {
namespace {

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
                                            Reason* timestamp_problem) {
  bool sealed_ok = false;
  const std::uint32_t unsigned_crc = SealCrcOf(sealed, &sealed_ok);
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

  SolveSealDigits(bytes, hex_at + 2 * cms.free_at, 2 * kFreeBytes, target);
  // bytes is the update's own vector: moved out, not copied.
  // cppcheck-suppress returnStdMoveLocal
  return std::move(bytes);
}

}  // namespace fm
