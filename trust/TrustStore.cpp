// Trust anchors: the auditor's files or the trust folders, and on request the
// system's store; the judgement of a signer against them.
#include "trust/TrustStore.h"

#include <openssl/pem.h>
#include <openssl/ts.h>
#include <openssl/x509v3.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <tuple>
#include <utility>

#include "platform/LocaleClock.h"
#include "resources/TextKeys.h"
#include "timestamp/TimestampToken.h"

namespace fm {
namespace {

// Certificates taken from one file.
constexpr std::size_t kMaxFileCertificates = 100;
// Certificates of signatures kept decoded for the rest of the run; a run that
// meets more decodes the others each time.
constexpr std::size_t kMaxKeptCertificates = 1000;
// Judgements of signers' chains kept likewise.
constexpr std::size_t kMaxKeptVerdicts = 1000;

void AddFile(const std::filesystem::path& file, std::vector<TrustAnchor>& anchors) {
  const auto name = file.u8string();
  const std::string path(name.begin(), name.end());
  try {
    auto certificates = ReadCertificateFile(path);
    if (certificates.size() > kMaxFileCertificates) certificates.resize(kMaxFileCertificates);
    for (auto& cert : certificates) anchors.push_back({std::move(cert), path});
  } catch (const SigningError&) {
    // A file that holds no certificate trusts nothing.
  }
}

// Whether cert is a CA whose issuing is bound to directory names: name
// constraints that permit some directory names, none of them empty (an empty
// name would permit every name).
bool BoundIssuer(X509* cert) {
  if (X509_check_ca(cert) == 0) return false;
  OpenSslPtr<NAME_CONSTRAINTS, NAME_CONSTRAINTS_free> constraints(static_cast<NAME_CONSTRAINTS*>(
      X509_get_ext_d2i(cert, NID_name_constraints, nullptr, nullptr)));
  if (!constraints || constraints->permittedSubtrees == nullptr) return false;
  bool names = false;
  for (int i = 0; i < sk_GENERAL_SUBTREE_num(constraints->permittedSubtrees); ++i) {
    const GENERAL_NAME* base = sk_GENERAL_SUBTREE_value(constraints->permittedSubtrees, i)->base;
    if (base->type != GEN_DIRNAME) continue;
    if (X509_NAME_entry_count(base->d.directoryName) == 0) return false;
    names = true;
  }
  return names;
}

// Whether name lies within base: base's relative names begin name's, as
// OpenSSL matches a directory name against a name constraint.
bool WithinName(const X509_NAME* base, const X509_NAME* name) {
  const int count = X509_NAME_entry_count(base);
  if (count == 0 || count > X509_NAME_entry_count(name)) return false;
  // A name cut inside one relative name is not within.
  if (count < X509_NAME_entry_count(name) &&
      X509_NAME_ENTRY_set(X509_NAME_get_entry(name, count)) ==
          X509_NAME_ENTRY_set(X509_NAME_get_entry(name, count - 1)))
    return false;
  OpenSslPtr<X509_NAME, X509_NAME_free> head(X509_NAME_new());
  if (!head) return false;
  for (int i = 0; i < count; ++i) {
    const X509_NAME_ENTRY* entry = X509_NAME_get_entry(name, i);
    const bool same_rdn = i > 0 && X509_NAME_ENTRY_set(entry) ==
                                       X509_NAME_ENTRY_set(X509_NAME_get_entry(name, i - 1));
    if (X509_NAME_add_entry(head.get(), entry, -1, same_rdn ? -1 : 0) != 1) return false;
  }
  return X509_NAME_cmp(head.get(), base) == 0;
}

// Whether cert's issuing is bound by name constraints of any kind.
bool Constrained(X509* cert) {
  OpenSslPtr<NAME_CONSTRAINTS, NAME_CONSTRAINTS_free> constraints(static_cast<NAME_CONSTRAINTS*>(
      X509_get_ext_d2i(cert, NID_name_constraints, nullptr, nullptr)));
  TakeOpenSslError();
  return constraints &&
         (constraints->permittedSubtrees != nullptr || constraints->excludedSubtrees != nullptr);
}

void FreeCertificates(STACK_OF(X509) * certificates) { sk_X509_pop_free(certificates, X509_free); }
using Certificates = OpenSslPtr<STACK_OF(X509), FreeCertificates>;

// Whether chain holds cert.
bool Holds(STACK_OF(X509) * chain, X509* cert) {
  for (int i = 0; i < sk_X509_num(chain); ++i) {
    if (X509_cmp(sk_X509_value(chain, i), cert) == 0) return true;
  }
  return false;
}

// Whether the signer claims a name the anchor stands for without being its
// own: the anchor's subject on another key, or a name within a bound issuer's
// names on a certificate that issuer did not issue.
bool ClaimsNameOf(X509* anchor, X509* signer) {
  const X509_NAME* subject = X509_get_subject_name(signer);
  if (X509_NAME_cmp(X509_get_subject_name(anchor), subject) == 0 &&
      EVP_PKEY_eq(X509_get0_pubkey(anchor), X509_get0_pubkey(signer)) != 1)
    return true;
  if (!BoundIssuer(anchor)) return false;
  OpenSslPtr<NAME_CONSTRAINTS, NAME_CONSTRAINTS_free> constraints(static_cast<NAME_CONSTRAINTS*>(
      X509_get_ext_d2i(anchor, NID_name_constraints, nullptr, nullptr)));
  bool named = false;
  for (int i = 0; i < sk_GENERAL_SUBTREE_num(constraints->permittedSubtrees); ++i) {
    const GENERAL_NAME* base = sk_GENERAL_SUBTREE_value(constraints->permittedSubtrees, i)->base;
    named = named || (base->type == GEN_DIRNAME && WithinName(base->d.directoryName, subject));
  }
  if (!named) return false;
  const bool issued = X509_check_issued(anchor, signer) == X509_V_OK &&
                      X509_verify(signer, X509_get0_pubkey(anchor)) == 1;
  TakeOpenSslError();
  return !issued;
}

// Whether a certificate of chain below one whose issuing is bound by name
// constraints has an empty subject: OpenSSL checks no directory name for it,
// and it is taken as outside those names.
bool NamelessUnderConstraint(STACK_OF(X509) * chain) {
  for (int i = sk_X509_num(chain) - 1; i > 0; --i) {
    if (!Constrained(sk_X509_value(chain, i))) continue;
    for (int k = 0; k < i; ++k) {
      if (X509_NAME_entry_count(X509_get_subject_name(sk_X509_value(chain, k))) == 0) return true;
    }
  }
  return false;
}

// Whether the token's one signer information verifies with signer's key over
// the token's content.
bool TokenSignatureVerifies(PKCS7* token, X509* signer) {
  STACK_OF(PKCS7_SIGNER_INFO)* infos = PKCS7_get_signer_info(token);
  if (sk_PKCS7_SIGNER_INFO_num(infos) != 1) return false;
  BioPtr bio(PKCS7_dataInit(token, nullptr));
  bool ok = false;
  if (bio) {
    char buffer[4096];
    while (BIO_read(bio.get(), buffer, sizeof(buffer)) > 0) {
    }
    ok = PKCS7_signatureVerify(bio.get(), token, sk_PKCS7_SIGNER_INFO_value(infos, 0), signer) == 1;
  }
  TakeOpenSslError();
  return ok;
}

// Whether cert is meant for time-stamping: a TSA's certificate vouches for
// time-stamps only, never for a signer.
bool ForTimestamps(X509* cert) {
  const bool tsa = (X509_get_extension_flags(cert) & EXFLAG_XKUSAGE) != 0 &&
                   (X509_get_extended_key_usage(cert) & XKU_TIMESTAMP) != 0;
  TakeOpenSslError();
  return tsa;
}

}  // namespace

std::vector<TrustAnchor> LoadTrustAnchors(const TrustSettings& settings,
                                          std::vector<std::string>* refused) {
  std::vector<TrustAnchor> anchors;
  for (const auto& file : settings.files) AddFile(file, anchors);
  if (!settings.files.empty()) return anchors;
  TrustAnchors found = TrustFolderAnchors(settings.folders);
  if (refused != nullptr) *refused = std::move(found.refused);
  return std::move(found.anchors);
}

std::string WeakKeyText(const EVP_PKEY* key) {
  const int bits = EVP_PKEY_get_bits(key);
  if (EVP_PKEY_is_a(key, "RSA") || EVP_PKEY_is_a(key, "RSA-PSS") || EVP_PKEY_is_a(key, "DSA")) {
    if (bits >= kMinRsaBits) return {};
    return std::string(EVP_PKEY_get0_type_name(key)) + " " + std::to_string(bits) + " bits";
  }
  if (EVP_PKEY_is_a(key, "EC")) {
    if (bits >= kMinEcBits) return {};
    return "EC " + std::to_string(bits) + " bits";
  }
  // Edwards curves and whatever else: by the strength OpenSSL gives them.
  if (EVP_PKEY_get_security_bits(key) >= 128) return {};
  const char* name = EVP_PKEY_get0_type_name(key);
  return std::string(name != nullptr ? name : "unknown key") + " " + std::to_string(bits) + " bits";
}

struct TrustStore::Anchors {
  std::vector<TrustAnchor> own;      // the auditor's
  std::vector<X509StorePtr> alone;   // for each of own, a store that holds only it
  std::vector<std::string> refused;  // trust folders and files not used, and why
  // The bound issuers among own, and the system's CAs: made when a signature
  // first needs them, as the system's store takes long to read.
  mutable std::once_flag issuers_made;
  mutable X509StorePtr issuers;
  // Every own anchor, and the system's CAs when asked for: what a TSA's
  // certificate may chain to.
  mutable std::once_flag tsa_made;
  mutable X509StorePtr tsa;
};

TrustStore::TrustStore(TrustSettings settings, std::time_t now)
    : settings_(std::move(settings)), now_(now) {}

TrustStore::~TrustStore() = default;

const TrustStore::Anchors& TrustStore::Loaded() const {
  std::call_once(loaded_, [this] {
    auto anchors = std::make_unique<Anchors>();
    anchors->own = LoadTrustAnchors(settings_, &anchors->refused);
    for (const TrustAnchor& anchor : anchors->own) {
      anchors->alone.emplace_back(X509_STORE_new());
      if (anchors->alone.back())
        X509_STORE_add_cert(anchors->alone.back().get(), anchor.certificate.get());
    }
    TakeOpenSslError();
    anchors_ = std::move(anchors);
  });
  return *anchors_;
}

X509_STORE* TrustStore::Issuers() const {
  const Anchors& anchors = Loaded();
  std::call_once(anchors.issuers_made, [this, &anchors] {
    anchors.issuers.reset(X509_STORE_new());
    if (!anchors.issuers) return;
    for (const TrustAnchor& anchor : anchors.own) {
      if (BoundIssuer(anchor.certificate.get()) && !ForTimestamps(anchor.certificate.get()))
        X509_STORE_add_cert(anchors.issuers.get(), anchor.certificate.get());
    }
    if (settings_.system_store) AddSystemStore(anchors.issuers.get());
    TakeOpenSslError();
  });
  return anchors.issuers.get();
}

X509_STORE* TrustStore::TsaAnchors() const {
  const Anchors& anchors = Loaded();
  std::call_once(anchors.tsa_made, [this, &anchors] {
    anchors.tsa.reset(X509_STORE_new());
    if (!anchors.tsa) return;
    for (const TrustAnchor& anchor : anchors.own)
      X509_STORE_add_cert(anchors.tsa.get(), anchor.certificate.get());
    if (settings_.system_store) AddSystemStore(anchors.tsa.get());
    TakeOpenSslError();
  });
  return anchors.tsa.get();
}

struct TrustStore::ChainVerdict {
  bool trusted = false;
  std::string anchor;
  std::string anchor_source;
  Reason problem;
  TrustProblem kind = TrustProblem::kOther;
  std::string issuer_fingerprint;
  std::string detail;
  Reason not_used;
  bool settled = true;  // false: OpenSSL could not be asked, which may pass
  // The times at which the same judgement holds: for a trusted chain, while
  // every certificate of it is valid (nothing else in a chain's check
  // depends on the time); otherwise only the time it was made for.
  std::time_t valid_from = 0;
  std::time_t valid_until = 0;
  bool HoldsAt(std::time_t when) const { return valid_from <= when && when <= valid_until; }
};

namespace {

// An ASN.1 time as seconds since 1970, or nothing.
std::optional<std::time_t> SecondsOf(const ASN1_TIME* time) {
  OpenSslPtr<ASN1_TIME, ASN1_TIME_free> epoch(ASN1_TIME_set(nullptr, 0));
  int days = 0;
  int seconds = 0;
  if (time == nullptr || !epoch || ASN1_TIME_diff(&days, &seconds, epoch.get(), time) != 1) {
    TakeOpenSslError();
    return std::nullopt;
  }
  return static_cast<std::time_t>(days) * 86400 + seconds;
}

// The times at which every certificate of chain is valid, within [when, when]
// when one cannot be read.
std::pair<std::time_t, std::time_t> ValidityOf(STACK_OF(X509) * chain, std::time_t when) {
  std::time_t from = std::numeric_limits<std::time_t>::min();
  std::time_t until = std::numeric_limits<std::time_t>::max();
  for (int i = 0; i < sk_X509_num(chain); ++i) {
    const X509* cert = sk_X509_value(chain, i);
    const auto before = SecondsOf(X509_get0_notBefore(cert));
    const auto after = SecondsOf(X509_get0_notAfter(cert));
    if (!before || !after) return {when, when};
    from = std::max(from, *before);
    until = std::min(until, *after);
  }
  if (from > when || until < when) return {when, when};
  return {from, until};
}

// The certificates' identity: their SHA-1 hashes, which OpenSSL keeps with
// each decoded certificate. Empty when one cannot be had.
}  // namespace

std::string IssuerNotTrustedText(const std::string& fingerprint) {
  return Reason::Of(kIdsIssuerNotTrusted, {Reason::Value(fingerprint)}).English();
}

namespace {

// The usual reasons a chain is refused, by OpenSSL's code.
TrustProblem KindOf(int error) {
  switch (error) {
    case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT:
    case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT_LOCALLY:
    case X509_V_ERR_UNABLE_TO_VERIFY_LEAF_SIGNATURE:
    case X509_V_ERR_SELF_SIGNED_CERT_IN_CHAIN:
    case X509_V_ERR_DEPTH_ZERO_SELF_SIGNED_CERT:
      return TrustProblem::kIssuerNotTrusted;
    case X509_V_ERR_CERT_HAS_EXPIRED:
      return TrustProblem::kExpired;
    case X509_V_ERR_CERT_NOT_YET_VALID:
      return TrustProblem::kNotYetValid;
    case X509_V_ERR_PERMITTED_VIOLATION:
    case X509_V_ERR_EXCLUDED_VIOLATION:
      return TrustProblem::kOutsideNames;
    default:
      return TrustProblem::kOther;
  }
}

// The usual reasons a chain is refused in plain words, with what to do next
// (OpenSSL's words stay in the verdict's detail); empty for another reason.
Reason PlainReason(TrustProblem kind, const std::string& issuer_fingerprint) {
  switch (kind) {
    case TrustProblem::kIssuerNotTrusted:
      return Reason::Of(kIdsIssuerNotTrusted, {Reason::Value(issuer_fingerprint)});
    case TrustProblem::kExpired:
      return Reason::Of(kIdsSignerExpired);
    case TrustProblem::kNotYetValid:
      return Reason::Of(kIdsSignerNotYetValid);
    case TrustProblem::kOutsideNames:
      return Reason::Of(kIdsSignerOutsideNames);
    case TrustProblem::kOther:
      break;
  }
  return {};
}

std::string ChainKey(X509* signer, STACK_OF(X509) * carried) {
  std::string key;
  auto add = [&key](X509* cert) {
    unsigned char hash[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    if (X509_digest(cert, EVP_sha1(), hash, &size) != 1) return false;
    key.append(reinterpret_cast<const char*>(hash), size);
    return true;
  };
  if (!add(signer)) return {};
  for (int i = 0; i < sk_X509_num(carried); ++i) {
    if (!add(sk_X509_value(carried, i))) return {};
  }
  return key;
}

}  // namespace

void TrustStore::Judge(X509* signer, STACK_OF(X509) * carried,
                       std::optional<std::time_t> signing_time, SignatureCheck& check,
                       std::optional<std::time_t> trusted_time) const {
  check.trusted = false;
  if (signing_time && *signing_time > now_) {
    SetProblem(check, Reason::Of("trust.time-in-future"));
    return;
  }
  if (const std::string weak = WeakKeyText(X509_get0_pubkey(signer)); !weak.empty()) {
    SetProblem(check, Reason::Of("trust.weak-key", {Reason::Value(weak),
                                                    Reason::Value(std::to_string(kMinRsaBits))}));
    return;
  }
  // The reports of one signer carry the same certificates, judged against the
  // same anchors at the same time: the chain is checked once per run.
  // Timestamped ones each at their own time: a trusted chain's judgement
  // holds while its certificates are valid.
  const std::time_t when = trusted_time.value_or(now_);
  const std::string key = ChainKey(signer, carried);
  std::shared_ptr<const ChainVerdict> verdict;
  if (!key.empty()) {
    const std::lock_guard lock(verdicts_mutex_);
    if (const auto kept = verdicts_.find(key);
        kept != verdicts_.end() && kept->second->HoldsAt(when))
      verdict = kept->second;
  }
  if (!verdict) {
    verdict = std::make_shared<const ChainVerdict>(JudgeChain(signer, carried, when));
    const std::lock_guard lock(verdicts_mutex_);
    if (!key.empty() && verdict->settled &&
        (verdicts_.size() < kMaxKeptVerdicts || verdicts_.count(key) != 0))
      verdicts_[key] = verdict;
  }
  check.trusted = verdict->trusted;
  check.anchor = verdict->anchor;
  check.anchor_source = verdict->anchor_source;
  SetProblem(check, verdict->problem);
  check.trust_problem = verdict->kind;
  check.issuer_fingerprint = verdict->issuer_fingerprint;
  check.detail = verdict->detail;
  check.not_used = verdict->not_used.English();
  check.not_used_reason = verdict->not_used;
}

TrustStore::ChainVerdict TrustStore::JudgeChain(X509* signer, STACK_OF(X509) * carried,
                                                std::time_t when) const {
  ChainVerdict check;
  check.valid_from = check.valid_until = when;
  const Anchors& anchors = Loaded();

  // Checks the chain from signer to an anchor of store at when; the chain it
  // found (signer first, the anchor last), or OpenSSL's reason.
  auto verify = [&](X509_STORE* store, STACK_OF(X509) * untrusted) {
    Certificates chain;
    X509StoreCtxPtr ctx(X509_STORE_CTX_new());
    if (!store || !ctx || X509_STORE_CTX_init(ctx.get(), store, signer, untrusted) != 1) {
      check.problem = Reason::Of("trust.store-setup", {Reason::Value(TakeOpenSslError())});
      check.settled = false;
      return chain;
    }
    // An anchor need not be a root: the auditor's issuer may be one.
    X509_STORE_CTX_set_flags(ctx.get(), X509_V_FLAG_PARTIAL_CHAIN);
    X509_STORE_CTX_set_purpose(ctx.get(), X509_PURPOSE_SMIME_SIGN);
    X509_STORE_CTX_set_time(ctx.get(), 0, when);
    // Issuers' keys of at least 112 bits of strength (RSA 2048, P-224 and up).
    X509_VERIFY_PARAM_set_auth_level(X509_STORE_CTX_get0_param(ctx.get()), 2);
    if (X509_verify_cert(ctx.get()) == 1) {
      chain.reset(X509_STORE_CTX_get1_chain(ctx.get()));
      std::tie(check.valid_from, check.valid_until) = ValidityOf(chain.get(), when);
    } else {
      const int error = X509_STORE_CTX_get_error(ctx.get());
      check.detail = X509_verify_cert_error_string(error);
      check.kind = KindOf(error);
      // The top of the chain as far as it could be built: the certificate the
      // auditor is to trust (the one-time issuer export-certificate writes).
      if (STACK_OF(X509)* built = X509_STORE_CTX_get0_chain(ctx.get());
          built != nullptr && sk_X509_num(built) > 0)
        check.issuer_fingerprint =
            CertificateFingerprint(sk_X509_value(built, sk_X509_num(built) - 1));
      check.problem = PlainReason(check.kind, check.issuer_fingerprint);
      if (check.problem.empty())
        check.problem = Reason::Of("trust.openssl", {Reason::Value(check.detail)});
    }
    TakeOpenSslError();
    return chain;
  };
  auto trusted_by = [&](X509* anchor, std::string source) {
    check.trusted = true;
    check.problem = {};
    check.kind = TrustProblem::kOther;
    check.detail.clear();
    check.anchor = CertificateSubject(anchor);
    check.anchor_source = std::move(source);
  };

  // The very certificate an anchor is: trusted when valid then. A TSA's
  // certificate vouches for time-stamps only.
  for (std::size_t i = 0; i < anchors.own.size(); ++i) {
    const TrustAnchor& anchor = anchors.own[i];
    if (X509_cmp(anchor.certificate.get(), signer) != 0 || ForTimestamps(signer)) continue;
    if (verify(anchors.alone[i].get(), nullptr))
      trusted_by(anchor.certificate.get(), anchor.source);
    return check;
  }

  const Certificates chain = verify(Issuers(), carried);
  // A chain through an issuer the auditor trusts stays within its names. Any
  // other (to a CA of the system's store, or none) that claims a name the
  // auditor trusts, on another key, is said in those words, whatever else is
  // wrong.
  const bool through_own =
      chain && std::any_of(anchors.own.begin(), anchors.own.end(), [&](const TrustAnchor& anchor) {
        return Holds(chain.get(), anchor.certificate.get());
      });
  for (const TrustAnchor& anchor : anchors.own) {
    if (through_own) break;
    if (ClaimsNameOf(anchor.certificate.get(), signer)) {
      check.problem = Reason::Of("trust.other-key");
      check.kind = TrustProblem::kOther;
      return check;
    }
  }
  if (chain && NamelessUnderConstraint(chain.get())) {
    check.problem = Reason::Of("trust.nameless");
    return check;
  }
  if (chain) {
    X509* top = sk_X509_value(chain.get(), sk_X509_num(chain.get()) - 1);
    std::string source = "the system's certificate store";
    for (const TrustAnchor& anchor : anchors.own) {
      if (X509_cmp(anchor.certificate.get(), top) == 0) source = anchor.source;
    }
    trusted_by(top, std::move(source));
    return check;
  }
  // What could have made it trusted but was refused is said with the fix.
  // (The refusals are the data folders' own words, English only.)
  for (const std::string& refusal : anchors.refused)
    check.not_used = Reason::Of(
        "join", {check.not_used, Reason::Of("trust.not-used", {Reason::Unworded(refusal)})});
  if (!check.not_used.empty()) check.problem = Reason::Of("join", {check.problem, check.not_used});
  return check;
}

TrustStore::TimestampVerdict TrustStore::JudgeTimestamp(
    std::span<const unsigned char> token, std::span<const unsigned char> signature_value) const {
  return JudgeToken(token, signature_value, false);
}

TrustStore::TimestampVerdict TrustStore::JudgeDocumentTimestamp(
    std::span<const unsigned char> token, std::span<const unsigned char> covered_sha256) const {
  TimestampVerdict verdict = JudgeToken(token, covered_sha256, true);
  verdict.shown.kind = "document";
  return verdict;
}

TrustStore::TimestampVerdict TrustStore::JudgeToken(std::span<const unsigned char> der,
                                                    std::span<const unsigned char> bytes,
                                                    bool covered) const {
  using State = TimestampVerdict::State;
  TimestampVerdict verdict;
  // A document timestamp's reasons say so: "docstamp." keys for "stamp." ones.
  const auto fail = [&verdict, covered](State state, std::string_view key,
                                        std::vector<Reason> args = {}) {
    verdict.state = state;
    verdict.why =
        Reason::Of(covered ? "doc" + std::string(key) : std::string(key), std::move(args));
    verdict.problem = verdict.why.English();
    return verdict;
  };
  // The TSA's certificates, as the signers', decoded once per run.
  const Pkcs7Ptr token =
      ReadTimestampToken(der, [this](std::span<const unsigned char> encoded) -> X509* {
        const auto carried = Certificate(encoded.data(), encoded.size());
        if (!carried || X509_up_ref(carried->certificate.get()) != 1) return nullptr;
        return carried->certificate.get();
      });
  TstInfoPtr info(token ? PKCS7_to_TS_TST_INFO(token.get()) : nullptr);
  TakeOpenSslError();
  if (!info) return fail(State::kBroken, "stamp.not-token");

  // Over this signature's value, in the digest the token names.
  TS_MSG_IMPRINT* imprint = TS_TST_INFO_get_msg_imprint(info.get());
  const ASN1_OBJECT* algorithm = nullptr;
  X509_ALGOR_get0(&algorithm, nullptr, nullptr, TS_MSG_IMPRINT_get_algo(imprint));
  const int nid = OBJ_obj2nid(algorithm);
  const EVP_MD* md = nid == NID_sha256   ? EVP_sha256()
                     : nid == NID_sha384 ? EVP_sha384()
                     : nid == NID_sha512 ? EVP_sha512()
                                         : nullptr;
  if (md == nullptr) return fail(State::kBroken, "stamp.digest");
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int size = 0;
  const ASN1_OCTET_STRING* message = TS_MSG_IMPRINT_get_msg(imprint);
  if (covered) {
    // The covered bytes were hashed as they went by, in SHA-256 only.
    if (nid != NID_sha256 || bytes.size() != 32) return fail(State::kBroken, "stamp.digest");
    std::memcpy(digest, bytes.data(), bytes.size());
    size = 32;
  } else if (EVP_Digest(bytes.data(), bytes.size(), digest, &size, md, nullptr) != 1) {
    size = 0;
  }
  if (size == 0 || static_cast<unsigned int>(ASN1_STRING_length(message)) != size ||
      std::memcmp(ASN1_STRING_get0_data(message), digest, size) != 0) {
    TakeOpenSslError();
    return fail(State::kBroken, covered ? "stamp.other-covered-bytes" : "stamp.other-bytes");
  }
  X509* tsa = TimestampSigner(token.get());
  if (tsa == nullptr) return fail(State::kBroken, "stamp.no-certificate");
  const auto time = TimestampTime(info.get());
  if (!time) return fail(State::kBroken, "stamp.time");

  // The token's own signature, by the certificate it carries, whatever its
  // trust. A certificate without the usage is no TSA's: its token only has
  // to verify for its signature to stand, and then counts as none.
  if (!HasTimeStampingUsage(tsa)) {
    if (!TokenSignatureVerifies(token.get(), tsa))
      return fail(State::kBroken, "stamp.not-verified");
    return fail(State::kNotCounted, "stamp.no-usage");
  }
  // A TSA's: all that RFC 3161 asks of the token (its signature, its version,
  // the signing certificate named in its signed attributes).
  {
    OpenSslPtr<TS_VERIFY_CTX, TS_VERIFY_CTX_free> verify(TS_VERIFY_CTX_new());
    X509_STORE* alone = X509_STORE_new();
    if (!verify || !alone || X509_STORE_add_cert(alone, tsa) != 1) {
      X509_STORE_free(alone);
      TakeOpenSslError();
      return fail(State::kNotCounted, "stamp.cannot-check");
    }
    X509_STORE_set_flags(alone, X509_V_FLAG_PARTIAL_CHAIN | X509_V_FLAG_NO_CHECK_TIME);
    TS_VERIFY_CTX_set_store(verify.get(), alone);
    TS_VERIFY_CTX_set_flags(verify.get(), TS_VFY_SIGNATURE | TS_VFY_VERSION);
    const bool ok = TS_RESP_verify_token(verify.get(), token.get()) == 1;
    TakeOpenSslError();
    if (!ok) return fail(State::kBroken, "stamp.not-verified");
  }
  if (*time > now_) return fail(State::kNotCounted, "stamp.future");

  // The TSA, trusted at the token's time; a TSA's chain, once trusted, holds
  // while its certificates are valid.
  STACK_OF(X509)* carried = token->d.sign->cert;
  const std::string key = ChainKey(tsa, carried);
  bool known = false;
  if (!key.empty()) {
    const std::lock_guard lock(tsa_chains_mutex_);
    const auto kept = tsa_chains_.find(key);
    known =
        kept != tsa_chains_.end() && kept->second.first <= *time && *time <= kept->second.second;
  }
  if (!known) {
    X509StoreCtxPtr ctx(X509_STORE_CTX_new());
    X509_STORE* anchors = TsaAnchors();
    if (!anchors || !ctx || X509_STORE_CTX_init(ctx.get(), anchors, tsa, carried) != 1) {
      TakeOpenSslError();
      return fail(State::kNotCounted, "stamp.cannot-check");
    }
    X509_STORE_CTX_set_flags(ctx.get(), X509_V_FLAG_PARTIAL_CHAIN);
    X509_STORE_CTX_set_purpose(ctx.get(), X509_PURPOSE_TIMESTAMP_SIGN);
    X509_STORE_CTX_set_time(ctx.get(), 0, *time);
    X509_VERIFY_PARAM_set_auth_level(X509_STORE_CTX_get0_param(ctx.get()), 2);
    if (X509_verify_cert(ctx.get()) != 1) {
      const std::string why = X509_verify_cert_error_string(X509_STORE_CTX_get_error(ctx.get()));
      TakeOpenSslError();
      return fail(State::kNotCounted, "stamp.tsa-not-trusted", {Reason::Value(why)});
    }
    const auto window = ValidityOf(X509_STORE_CTX_get0_chain(ctx.get()), *time);
    const std::lock_guard lock(tsa_chains_mutex_);
    if (!key.empty() && (tsa_chains_.size() < kMaxKeptVerdicts || tsa_chains_.count(key) != 0))
      tsa_chains_[key] = window;
  }
  verdict.state = State::kCounts;
  verdict.time = *time;
  verdict.shown.time = UtcText(*time);
  verdict.shown.shown_time = TimestampTimeText(*time);
  verdict.shown.tsa = CertificateSubject(tsa);
  return verdict;
}

std::shared_ptr<const TrustStore::Carried> TrustStore::Certificate(const unsigned char* der,
                                                                   std::size_t size) const {
  const std::string_view bytes(reinterpret_cast<const char*>(der), size);
  {
    const std::lock_guard lock(certificates_mutex_);
    if (const auto kept = certificates_.find(bytes); kept != certificates_.end())
      return kept->second;
  }
  const unsigned char* p = der;
  auto carried = std::make_shared<Carried>();
  carried->certificate.reset(d2i_X509(nullptr, &p, static_cast<long>(size)));
  if (!carried->certificate || p != der + size) {
    TakeOpenSslError();
    return nullptr;
  }
  carried->subject = CertificateSubject(carried->certificate.get());
  carried->fingerprint = CertificateFingerprint(carried->certificate.get());
  const std::lock_guard lock(certificates_mutex_);
  if (certificates_.size() < kMaxKeptCertificates)
    certificates_.try_emplace(std::string(bytes), carried);
  return carried;
}

}  // namespace fm
