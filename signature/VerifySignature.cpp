// The signature check: the signatures SignatureFields finds, each one's byte
// ranges checked against the file; the signature itself is VerifyCms's.
#include "signature/VerifySignature.h"

#include <algorithm>

#include "cms/VerifyCms.h"
#include "platform/LocaleClock.h"
#include "signature/SignatureFields.h"

namespace fm {

// One signature: what it is and what it covers, judged before any byte is
// fed; then its CMS, fed the bytes it covers.
struct SignatureJudge::Pending {
  Pending(PdfSignature sig, std::uint64_t size, const TrustStore& trust) : found(std::move(sig)) {
    check = SignatureMismatch(found.problem);
    if (found.time) check.time = UtcText(*found.time);
    if (!found.problem.empty()) return;
    // The ranges must be the whole file but the signature's own contents.
    const auto& r = found.ranges;
    if (r[0] != 0 || r[1] != found.contents_at || r[2] != found.contents_end || r[2] > size ||
        r[3] != size - r[2]) {
      SetProblem(check, Reason::Of("sig.not-whole"));
      return;
    }
    cms = std::make_unique<CmsCheck>(std::move(found.der), trust);
  }

  void Feed(std::uint64_t at, const unsigned char* data, std::size_t size) {
    if (!cms || !cms->Readable()) return;
    for (int k = 0; k < 2; ++k) {
      const std::uint64_t from = std::max(at, found.ranges[2 * k]);
      const std::uint64_t to = std::min(at + size, found.ranges[2 * k] + found.ranges[2 * k + 1]);
      if (from < to) cms->Update(data + (from - at), static_cast<std::size_t>(to - from));
    }
  }

  SignatureCheck Verdict() {
    if (!cms) return check;
    std::optional<std::time_t> signing_time;
    if (found.time) signing_time = static_cast<std::time_t>(*found.time);
    SignatureCheck verified = cms->Verdict(signing_time);
    if (!verified.stated_time_unproven) verified.time = check.time;
    return verified;
  }

  PdfSignature found;
  SignatureCheck check;  // the judgement before the CMS
  std::unique_ptr<CmsCheck> cms;
};

SignatureJudge::SignatureJudge(PdfDocument& document, const TrustStore& trust) {
  SignatureFields fields = FindSignatureFields(document);
  if (!fields.problem.empty()) {
    unjudged_ = SignatureMismatch(fields.problem);
    return;
  }
  for (PdfSignature& sig : fields.signatures)
    pending_.push_back(std::make_unique<Pending>(std::move(sig), document.Source().Size(), trust));
}

SignatureJudge::~SignatureJudge() = default;

bool SignatureJudge::WantsBytes() const {
  return std::any_of(pending_.begin(), pending_.end(),
                     [](const auto& pending) { return pending->cms && pending->cms->Readable(); });
}

void SignatureJudge::Feed(std::uint64_t at, const unsigned char* data, std::size_t size) {
  for (const auto& pending : pending_) pending->Feed(at, data, size);
}

SignatureCheck SignatureJudge::Verdict() {
  if (unjudged_) return *unjudged_;
  SignatureCheck check;
  for (const auto& pending : pending_) {
    check = pending->Verdict();
    if (check.status != SignatureStatus::kSigned) break;
  }
  return check;
}

SignatureCheck SignatureMismatch(Reason problem) {
  SignatureCheck check;
  check.status = SignatureStatus::kMismatch;
  SetProblem(check, std::move(problem));
  return check;
}

SignatureCheck SignatureMismatch(std::string problem) {
  return SignatureMismatch(Reason::Unworded(std::move(problem)));
}

SignatureCheck CheckSignatureBytes(std::string_view bytes, const TrustStore& trust) {
  MemoryPdfSource source(bytes);
  try {
    PdfDocument document(source);
    SignatureJudge judge(document, trust);
    judge.Feed(0, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
    return judge.Verdict();
  } catch (const PdfStructureError& e) {
    return SignatureMismatch(StructureProblem(e));
  }
}

}  // namespace fm
