// The signature check: the signatures SignatureFields finds, each one's byte
// ranges checked against the file; the signature itself is VerifyCms's.
#include "signature/VerifySignature.h"

#include <algorithm>

#include "cms/VerifyCms.h"
#include "platform/LocaleClock.h"
#include "signature/SignatureFields.h"
#include "signature/UpdatesAfterSigning.h"

namespace fm {

namespace {

// The length of the DER value at the start of der when every byte after it
// is zero (the room a signature dictionary keeps); empty otherwise.
std::optional<std::size_t> PaddedDerLength(const std::vector<unsigned char>& der) {
  if (der.size() < 2 || der[0] != 0x30) return std::nullopt;
  std::size_t length = der[1], header = 2;
  if (length & 0x80) {
    const std::size_t bytes = length & 0x7F;
    if (bytes == 0 || bytes > 4 || der.size() < 2 + bytes) return std::nullopt;
    length = 0;
    for (std::size_t i = 0; i < bytes; ++i) length = length << 8 | der[2 + i];
    header += bytes;
  }
  if (length > der.size() - header) return std::nullopt;
  const std::size_t total = header + length;
  if (std::any_of(der.begin() + static_cast<std::ptrdiff_t>(total), der.end(),
                  [](unsigned char b) { return b != 0; }))
    return std::nullopt;
  return total;
}

}  // namespace

// One signature or document timestamp: what it is and what it covers, judged
// before any byte is fed; then its CMS or its token's imprint, fed the bytes
// it covers.
struct SignatureJudge::Pending {
  Pending(PdfSignature sig, std::uint64_t size, const TrustStore& trust,
          UpdatesAfterSigning& updates)
      : found(std::move(sig)) {
    check = SignatureMismatch(found.problem);
    if (found.time && !found.document_timestamp) check.time = UtcText(*found.time);
    if (!found.problem.empty()) return;
    // The ranges must be the file up to the end of the signature's own update
    // but its own contents; after that only long-term updates may follow.
    const auto& r = found.ranges;
    const std::uint64_t covered_end = r[2] + r[3];
    if (r[0] != 0 || r[1] != found.contents_at || r[2] != found.contents_end || r[2] > size ||
        r[3] > size - r[2]) {
      check.problem = "the signature does not cover the whole document";
      return;
    }
    if (covered_end != size) {
      const auto revision = updates.RevisionEndingAt(covered_end);
      if (!revision) {
        check.problem = "the signature does not cover the whole document";
        return;
      }
      const UpdateChange change = updates.After(*revision);
      if (change.what != ChangeAfterSignature::kNone) {
        check.changed = change.what;
        check.changed_detail = change.detail;
        check.problem = "the document was changed after it was signed: " +
                        ChangeAfterSignatureText(change.what, change.detail);
        return;
      }
    }
    if (!found.document_timestamp) {
      cms = std::make_unique<CmsCheck>(std::move(found.der), trust);
      return;
    }
    const auto length = PaddedDerLength(found.der);
    if (!length) {
      check.problem = "its document timestamp is not a time-stamp token";
      return;
    }
    found.der.resize(*length);
    sha256.reset(EVP_MD_CTX_new());
    if (!sha256 || EVP_DigestInit_ex(sha256.get(), EVP_sha256(), nullptr) != 1) {
      TakeOpenSslError();
      sha256.reset();
      check.problem = "its document timestamp cannot be checked";
    }
  }

  bool WantsBytes() const { return (cms && cms->Readable()) || sha256; }

  void Feed(std::uint64_t at, const unsigned char* data, std::size_t size) {
    if (!WantsBytes()) return;
    for (int k = 0; k < 2; ++k) {
      // A document timestamp taking a signature's digest of its first bytes
      // hashes only what follows them.
      const std::uint64_t from = std::max({at, found.ranges[2 * k], k == 0 ? skipped : 0});
      const std::uint64_t to = std::min(at + size, found.ranges[2 * k] + found.ranges[2 * k + 1]);
      if (from >= to) continue;
      const auto* piece = data + (from - at);
      const auto count = static_cast<std::size_t>(to - from);
      if (cms) {
        cms->Update(piece, count);
      } else {
        EVP_DigestUpdate(sha256.get(), piece, count);
      }
    }
  }

  // A document timestamp that took skipped's digest so far: its own goes on
  // from there.
  void StartFrom(const EVP_MD_CTX* so_far) {
    if (sha256 && EVP_MD_CTX_copy_ex(sha256.get(), so_far) != 1) {
      TakeOpenSslError();
      sha256.reset();
      check.problem = "its document timestamp cannot be checked";
    }
  }

  // A document timestamp's token against the bytes it covers.
  TrustStore::TimestampVerdict Stamp(const TrustStore& trust) {
    TrustStore::TimestampVerdict verdict;
    verdict.problem = check.problem;
    if (!sha256) return verdict;
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    EVP_DigestFinal_ex(sha256.get(), digest, &size);
    sha256.reset();
    return trust.JudgeDocumentTimestamp(found.der, std::span<const unsigned char>(digest, size));
  }

  SignatureCheck Verdict(std::span<const TrustStore::TimestampVerdict> document_stamps) {
    if (!cms) return check;
    std::optional<std::time_t> signing_time;
    if (found.time) signing_time = static_cast<std::time_t>(*found.time);
    SignatureCheck verified = cms->Verdict(signing_time, document_stamps);
    if (!verified.stated_time_unproven) verified.time = check.time;
    return verified;
  }

  PdfSignature found;
  SignatureCheck check;  // the judgement before the CMS
  std::unique_ptr<CmsCheck> cms;
  EvpMdCtxPtr sha256;  // a document timestamp's covered bytes
  // A document timestamp: the first bytes it leaves to a signature's digest.
  std::uint64_t skipped = 0;
};

SignatureJudge::SignatureJudge(PdfDocument& document, const TrustStore& trust) : trust_(trust) {
  SignatureFields fields = FindSignatureFields(document);
  if (!fields.problem.empty()) {
    unjudged_ = SignatureMismatch(fields.problem);
    return;
  }
  if (fields.signatures.empty()) return;
  try {
    UpdatesAfterSigning updates(document);
    for (PdfSignature& sig : fields.signatures)
      pending_.push_back(
          std::make_unique<Pending>(std::move(sig), document.Source().Size(), trust, updates));
  } catch (const PdfStructureError& e) {
    pending_.clear();
    unjudged_ = SignatureMismatch(StructureProblem(e));
    return;
  }
  // The document timestamps after a signature cover what it covers before
  // its contents too, the bulk of the file: when the signature hashes in
  // SHA-256, they take its digest at the end of those bytes.
  for (const auto& pending : pending_) {
    if (pending->cms && pending->cms->Sha256SoFar() != nullptr &&
        (!shared_ || pending->found.ranges[1] < shared_->found.ranges[1]))
      shared_ = pending.get();
  }
  if (!shared_) return;
  shared_end_ = shared_->found.ranges[1];
  for (const auto& pending : pending_) {
    if (pending->sha256 && pending->found.ranges[1] >= shared_end_) pending->skipped = shared_end_;
  }
}

SignatureJudge::~SignatureJudge() = default;

bool SignatureJudge::WantsBytes() const {
  return std::any_of(pending_.begin(), pending_.end(),
                     [](const auto& pending) { return pending->WantsBytes(); });
}

void SignatureJudge::Feed(std::uint64_t at, const unsigned char* data, std::size_t size) {
  // A piece across the end of the shared bytes is fed in two, so that the
  // digest is taken exactly there.
  if (shared_ && at < shared_end_ && shared_end_ < at + size) {
    const auto first = static_cast<std::size_t>(shared_end_ - at);
    FeedPieces(at, data, first);
    FeedPieces(shared_end_, data + first, size - first);
    return;
  }
  FeedPieces(at, data, size);
}

void SignatureJudge::FeedPieces(std::uint64_t at, const unsigned char* data, std::size_t size) {
  for (const auto& pending : pending_) pending->Feed(at, data, size);
  if (!shared_ || at + size != shared_end_) return;
  const EVP_MD_CTX* so_far = shared_->cms->Sha256SoFar();
  for (const auto& pending : pending_) {
    if (pending->skipped == 0) continue;
    if (so_far != nullptr) {
      pending->StartFrom(so_far);
    } else {  // cannot happen: the signature's digest lives until its verdict
      pending->sha256.reset();
      pending->check.problem = "its document timestamp cannot be checked";
    }
  }
}

SignatureCheck SignatureJudge::Verdict() {
  if (unjudged_) return *unjudged_;
  // The document timestamps first: one that does not verify, or is over
  // other bytes, breaks the document; one that verifies lends its time to
  // the signatures it covers.
  // What was judged before any byte (the coverage, the updates after each
  // signature) says why first, in the order the fields list them.
  for (const auto& pending : pending_) {
    if (!pending->WantsBytes() && !pending->cms) return pending->check;
  }
  std::vector<std::pair<std::uint64_t, TrustStore::TimestampVerdict>> stamps;
  for (const auto& pending : pending_) {
    if (!pending->found.document_timestamp) continue;
    TrustStore::TimestampVerdict stamp = pending->Stamp(trust_);
    if (stamp.state == TrustStore::TimestampVerdict::State::kBroken)
      return SignatureMismatch(stamp.problem);
    stamps.emplace_back(pending->found.ranges[1], std::move(stamp));
  }
  std::optional<SignatureCheck> first;
  for (const auto& pending : pending_) {
    if (pending->found.document_timestamp) continue;
    std::vector<TrustStore::TimestampVerdict> covering;
    for (const auto& [at, stamp] : stamps) {
      if (at >= pending->found.contents_end) covering.push_back(stamp);
    }
    SignatureCheck check = pending->Verdict(covering);
    if (check.status != SignatureStatus::kSigned) return check;
    if (!first) first = std::move(check);
  }
  // Document timestamps alone sign nothing.
  return first ? *first : SignatureCheck{};
}

SignatureCheck SignatureMismatch(std::string problem) {
  SignatureCheck check;
  check.status = SignatureStatus::kMismatch;
  check.problem = std::move(problem);
  return check;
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
