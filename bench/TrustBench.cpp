// A batch of signed reports against the same batch unsigned, each batch through
// the whole check of seal and signature with one trust store for the batch, as
// a validate run has: the store (the auditor's certificate and the system's CA
// bundle) is built once, so a signature costs its hash and its check, not a
// parse of the bundle. Goal: the signed batch within 2x the unsigned one; so
// too a batch timestamped at signing, and one given a long-term update.
//
// The batches are timed in processor time, not wall time: the machine this
// runs on is shared, and the ratio should not move with its load. The floor
// is timed beside them: for each signed file one SHA-256 of the bytes its
// signature covers and one check of a signature by the same key (two for a
// timestamped file: the TSA's too), the work no reader of a signature can
// leave out; floor_ratio is the ratio a reader doing only that would reach.
#include <benchmark/benchmark.h>
#include <openssl/evp.h>
#include <openssl/ts.h>
#include <openssl/x509v3.h>

#include <ctime>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "bench/BenchSupport.h"
#include "check/CheckReport.h"
#include "cms/CmsSignedData.h"
#include "identity/SigningIdentity.h"
#include "signature/LongTermUpdate.h"
#include "signature/SignReport.h"

namespace fm::bench {
namespace {

constexpr int kBatch = 300;
constexpr std::time_t kNow = 1797100000;
constexpr double kGoalRatio = 2;

// Seconds of processor time this process has used.
double CpuNow() { return static_cast<double>(std::clock()) / CLOCKS_PER_SEC; }

// A time-stamping authority in the process (OpenSSL's TS responder): a root
// and a TSA certificate with the critical Time Stamping usage, answering
// with the time it is told, so that the batch is timestamped without a
// network and before kNow.
class InProcessTsa {
 public:
  InProcessTsa() {
    root_ = Mint("Bench TSA Root", nullptr, "critical,CA:TRUE", nullptr);
    tsa_ = Mint("Bench TSA", &root_, "critical,CA:FALSE", "critical,timeStamping");
  }
  const X509* Root() const { return root_.certificate.get(); }
  const SigningKey& Key() const { return tsa_; }

  // The token over digest at when.
  std::optional<std::vector<unsigned char>> Token(std::span<const unsigned char> digest,
                                                  std::time_t when) const {
    OpenSslPtr<TS_RESP_CTX, TS_RESP_CTX_free> ctx(TS_RESP_CTX_new());
    OpenSslPtr<ASN1_OBJECT, ASN1_OBJECT_free> policy(OBJ_txt2obj("1.3.6.1.4.1.99999.1", 1));
    TS_RESP_CTX_set_signer_cert(ctx.get(), tsa_.certificate.get());
    TS_RESP_CTX_set_signer_key(ctx.get(), tsa_.key.get());
    TS_RESP_CTX_set_signer_digest(ctx.get(), EVP_sha256());
    TS_RESP_CTX_set_def_policy(ctx.get(), policy.get());
    TS_RESP_CTX_add_md(ctx.get(), EVP_sha256());
    TS_RESP_CTX_set_time_cb(
        ctx.get(),
        [](TS_RESP_CTX*, void* data, long* seconds, long* micros) {
          *seconds = static_cast<long>(*static_cast<std::time_t*>(data));
          *micros = 0;
          return 1;
        },
        &when);
    // The request: SHA-256 imprint, the TSA's certificate asked for.
    OpenSslPtr<TS_REQ, TS_REQ_free> request(TS_REQ_new());
    OpenSslPtr<TS_MSG_IMPRINT, TS_MSG_IMPRINT_free> imprint(TS_MSG_IMPRINT_new());
    OpenSslPtr<X509_ALGOR, X509_ALGOR_free> algorithm(X509_ALGOR_new());
    X509_ALGOR_set0(algorithm.get(), OBJ_nid2obj(NID_sha256), V_ASN1_NULL, nullptr);
    TS_MSG_IMPRINT_set_algo(imprint.get(), algorithm.get());
    TS_MSG_IMPRINT_set_msg(imprint.get(), const_cast<unsigned char*>(digest.data()),
                           static_cast<int>(digest.size()));
    TS_REQ_set_version(request.get(), 1);
    TS_REQ_set_msg_imprint(request.get(), imprint.get());
    TS_REQ_set_cert_req(request.get(), 1);
    BioPtr query(BIO_new(BIO_s_mem()));
    i2d_TS_REQ_bio(query.get(), request.get());
    OpenSslPtr<TS_RESP, TS_RESP_free> response(TS_RESP_create_response(ctx.get(), query.get()));
    PKCS7* token = response ? TS_RESP_get_token(response.get()) : nullptr;
    unsigned char* der = nullptr;
    const int size = token != nullptr ? i2d_PKCS7(token, &der) : -1;
    if (size <= 0) return std::nullopt;
    std::vector<unsigned char> out(der, der + size);
    OPENSSL_free(der);
    return out;
  }

 private:
  static SigningKey Mint(const char* name, const SigningKey* issuer, const char* basic,
                         const char* usage) {
    SigningKey made;
    made.key.reset(EVP_PKEY_Q_keygen(nullptr, nullptr, "EC", "P-256"));
    made.certificate.reset(X509_new());
    X509* cert = made.certificate.get();
    X509_set_version(cert, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert), issuer != nullptr ? 2 : 1);
    X509_NAME_add_entry_by_txt(X509_get_subject_name(cert), "CN", MBSTRING_UTF8,
                               reinterpret_cast<const unsigned char*>(name), -1, -1, 0);
    X509* signer = issuer != nullptr ? issuer->certificate.get() : cert;
    X509_set_issuer_name(cert, X509_get_subject_name(signer));
    ASN1_TIME_set(X509_getm_notBefore(cert), kNow - 30 * 86400);
    ASN1_TIME_set(X509_getm_notAfter(cert), kNow + 3650 * 86400);
    X509_set_pubkey(cert, made.key.get());
    X509V3_CTX v3;
    X509V3_set_ctx(&v3, signer, cert, nullptr, nullptr, 0);
    for (const auto& [nid, value] :
         {std::pair{NID_basic_constraints, basic}, std::pair{NID_ext_key_usage, usage}}) {
      if (value == nullptr) continue;
      X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &v3, nid, value);
      X509_add_ext(cert, ext, -1);
      X509_EXTENSION_free(ext);
    }
    X509_sign(cert, issuer != nullptr ? issuer->key.get() : made.key.get(), EVP_sha256());
    return made;
  }

  SigningKey root_;
  SigningKey tsa_;
};

struct Batches {
  test::ScratchDir scratch;
  std::vector<std::string> unsigned_files;
  std::vector<std::string> signed_files;
  std::vector<std::string> timestamped_files;
  std::vector<std::string> long_term_files;
  std::vector<std::vector<unsigned char>> signed_bytes;
  std::vector<std::vector<unsigned char>> timestamped_bytes;
  std::string cert;
  std::string tsa_root;
  SigningKey key;
  InProcessTsa tsa;

  Batches() {
    const std::vector<unsigned char> sealed = SealedSampleReport();
    key = CreateSelfSignedKey("CN=Cold room 3,O=Example Logistics", 3650,
                              SigningKeyKind::kEcdsaP256, kNow - 86400);
    const std::string pem = CertificatePem(key.certificate.get());
    cert = scratch.Write("cert.pem", {pem.begin(), pem.end()});
    const std::string root = CertificatePem(tsa.Root());
    tsa_root = scratch.Write("tsa-root.pem", {root.begin(), root.end()});
    for (int i = 0; i < kBatch; ++i) {
      // Each signed differently, as a folder of reports would be.
      const std::time_t when = kNow - 3600 + i;
      const auto bytes = SignSealedReport(sealed, key, when);
      unsigned_files.push_back(scratch.Write("u" + std::to_string(i) + ".pdf", sealed));
      signed_files.push_back(scratch.Write("s" + std::to_string(i) + ".pdf", bytes));
      signed_bytes.push_back(bytes);
      const SignatureTimestamper timestamper = [this, when](std::span<const unsigned char> digest,
                                                            Reason&) {
        return tsa.Token(digest, when);
      };
      Reason problem;
      const auto stamped = SignSealedReport(sealed, key, when, {}, &timestamper, &problem);
      timestamped_files.push_back(scratch.Write("t" + std::to_string(i) + ".pdf", stamped));
      timestamped_bytes.push_back(stamped);
      // Signed without a timestamp, then given a DSS and a document timestamp.
      const SignatureTimestamper later = [this, when](std::span<const unsigned char> digest,
                                                      Reason&) {
        return tsa.Token(digest, when + 60);
      };
      const auto long_term = AppendLongTermUpdate(bytes, later).bytes;
      long_term_files.push_back(scratch.Write("l" + std::to_string(i) + ".pdf", long_term));
    }
  }
};

// A signature by key over a message the size of a signature's attributes.
struct Signed {
  const SigningKey* key;
  std::vector<unsigned char> message = std::vector<unsigned char>(200, 'a');
  std::vector<unsigned char> signature;
  explicit Signed(const SigningKey& by) : key(&by) {
    EvpMdCtxPtr ctx(EVP_MD_CTX_new());
    std::size_t size = 0;
    EVP_DigestSignInit(ctx.get(), nullptr, EVP_sha256(), nullptr, key->key.get());
    EVP_DigestSign(ctx.get(), nullptr, &size, message.data(), message.size());
    signature.resize(size);
    EVP_DigestSign(ctx.get(), signature.data(), &size, message.data(), message.size());
    signature.resize(size);
  }
};

// The bytes a signed file's signature covers: all but its /Contents.
struct Covered {
  const std::vector<unsigned char>* bytes;
  std::size_t hole_at = 0;
  std::size_t hole_end = 0;
};
std::vector<Covered> CoveredBytes(const std::vector<std::vector<unsigned char>>& files) {
  std::vector<Covered> out;
  for (const auto& bytes : files) {
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    const std::size_t at = text.rfind("/Contents <") + 10;
    out.push_back({&bytes, at, text.find('>', at) + 1});
  }
  return out;
}

// The floor of a batch of signed files: the SHA-256 of the bytes each
// signature covers, and one check of each of the signatures (the signer's,
// and the TSA's where timestamped).
bool FloorBatch(const std::vector<Covered>& files, const std::vector<Signed>& signatures) {
  bool ok = true;
  for (const Covered& file : files) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    EvpMdCtxPtr sha(EVP_MD_CTX_new());
    const unsigned char* bytes = file.bytes->data();
    ok = ok && EVP_DigestInit_ex(sha.get(), EVP_sha256(), nullptr) == 1 &&
         EVP_DigestUpdate(sha.get(), bytes, file.hole_at) == 1 &&
         EVP_DigestUpdate(sha.get(), bytes + file.hole_end, file.bytes->size() - file.hole_end) ==
             1 &&
         EVP_DigestFinal_ex(sha.get(), digest, nullptr) == 1;
    benchmark::DoNotOptimize(digest);
    for (const Signed& s : signatures) {
      EvpMdCtxPtr ctx(EVP_MD_CTX_new());
      ok = ok &&
           EVP_DigestVerifyInit(ctx.get(), nullptr, EVP_sha256(), nullptr, s.key->key.get()) == 1 &&
           EVP_DigestVerify(ctx.get(), s.signature.data(), s.signature.size(), s.message.data(),
                            s.message.size()) == 1;
    }
  }
  return ok;
}

// The batch checked as validate checks it; false if a report is not as expected
// (trusted or not; with a timestamp that counts or without).
bool CheckBatch(const std::vector<std::string>& files, const ReportCheckOptions& options,
                bool trusted, bool timestamped = false) {
  const TrustStore trust(options.trust, kNow);
  bool ok = true;
  for (const std::string& file : files) {
    const ReportCheck check = CheckReport(file, options, trust);
    ok = ok && check.valid && check.signature && check.signature->trusted == trusted &&
         check.signature->timestamp.has_value() == timestamped;
  }
  return ok;
}

void BM_SignedBatchAgainstUnsigned(benchmark::State& state) {
  static const Batches batches;
  ReportCheckOptions options;
  options.trust.files = {batches.cert};
  options.trust.system_store = state.range(0) != 0;
  CheckBatch(batches.unsigned_files, options, false);  // into the page cache
  CheckBatch(batches.signed_files, options, true);
  const std::vector<Signed> signatures{Signed(batches.key)};
  const std::vector<Covered> covered = CoveredBytes(batches.signed_bytes);
  double plain = 0;
  double signed_time = 0;
  double floor = 0;
  for (auto _ : state) {
    const double t0 = CpuNow();
    const bool unsigned_ok = CheckBatch(batches.unsigned_files, options, false);
    const double t1 = CpuNow();
    const bool signed_ok = CheckBatch(batches.signed_files, options, true);
    const double t2 = CpuNow();
    const bool floor_ok = FloorBatch(covered, signatures);
    const double t3 = CpuNow();
    if (!unsigned_ok || !signed_ok || !floor_ok)
      state.SkipWithError("a report did not check as expected");
    plain += t1 - t0;
    signed_time += t2 - t1;
    floor += t3 - t2;
    state.SetIterationTime(t2 - t1);
  }
  const auto n = static_cast<double>(state.iterations()) * kBatch;
  state.counters["unsigned_cpu_ms_per_file"] = plain * 1000 / n;
  state.counters["signed_cpu_ms_per_file"] = signed_time * 1000 / n;
  state.counters["floor_cpu_ms_per_file"] = floor * 1000 / n;
  state.counters["ratio"] = signed_time / plain;
  state.counters["floor_ratio"] = (plain + floor) / plain;
  state.SetLabel(signed_time / plain <= kGoalRatio ? "goal: ratio <= 2, met"
                                                   : "goal: ratio <= 2, NOT met");
}
// Argument: 0 the auditor's certificate alone, 1 also the system's store.
BENCHMARK(BM_SignedBatchAgainstUnsigned)
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->MinTime(3);

// The same batch signed with a timestamp each (PAdES B-T), the TSA's root
// trusted beside the signer's certificate, against the batch unsigned. Its
// floor: each file's SHA-256 and two signature checks, the signer's and the
// TSA's.
void BM_TimestampedBatchAgainstUnsigned(benchmark::State& state) {
  static const Batches batches;
  ReportCheckOptions options;
  options.trust.files = {batches.cert, batches.tsa_root};
  CheckBatch(batches.unsigned_files, options, false);
  CheckBatch(batches.timestamped_files, options, true, true);
  const std::vector<Signed> signatures{Signed(batches.key), Signed(batches.tsa.Key())};
  const std::vector<Covered> covered = CoveredBytes(batches.timestamped_bytes);
  double plain = 0;
  double stamped = 0;
  double floor = 0;
  for (auto _ : state) {
    const double t0 = CpuNow();
    const bool unsigned_ok = CheckBatch(batches.unsigned_files, options, false);
    const double t1 = CpuNow();
    const bool stamped_ok = CheckBatch(batches.timestamped_files, options, true, true);
    const double t2 = CpuNow();
    const bool floor_ok = FloorBatch(covered, signatures);
    const double t3 = CpuNow();
    if (!unsigned_ok || !stamped_ok || !floor_ok)
      state.SkipWithError("a report did not check as expected");
    plain += t1 - t0;
    stamped += t2 - t1;
    floor += t3 - t2;
    state.SetIterationTime(t2 - t1);
  }
  const auto n = static_cast<double>(state.iterations()) * kBatch;
  state.counters["unsigned_cpu_ms_per_file"] = plain * 1000 / n;
  state.counters["timestamped_cpu_ms_per_file"] = stamped * 1000 / n;
  state.counters["floor_cpu_ms_per_file"] = floor * 1000 / n;
  state.counters["ratio"] = stamped / plain;
  state.counters["floor_ratio"] = (plain + floor) / plain;
  state.SetLabel(stamped / plain <= kGoalRatio ? "goal: ratio <= 2, met"
                                               : "goal: ratio <= 2, NOT met");
}
BENCHMARK(BM_TimestampedBatchAgainstUnsigned)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->MinTime(3);

// The same batch signed without a timestamp and then given a long-term update
// (a DSS and a document timestamp, PAdES B-LTA), against the batch unsigned:
// the updates after the signature judged, the token over the covered bytes.
void BM_LongTermBatchAgainstUnsigned(benchmark::State& state) {
  static const Batches batches;
  ReportCheckOptions options;
  options.trust.files = {batches.cert, batches.tsa_root};
  CheckBatch(batches.unsigned_files, options, false);
  CheckBatch(batches.long_term_files, options, true, true);
  double plain = 0;
  double long_term = 0;
  for (auto _ : state) {
    const double t0 = CpuNow();
    const bool unsigned_ok = CheckBatch(batches.unsigned_files, options, false);
    const double t1 = CpuNow();
    const bool long_term_ok = CheckBatch(batches.long_term_files, options, true, true);
    const double t2 = CpuNow();
    if (!unsigned_ok || !long_term_ok) state.SkipWithError("a report did not check as expected");
    plain += t1 - t0;
    long_term += t2 - t1;
    state.SetIterationTime(t2 - t1);
  }
  const auto n = static_cast<double>(state.iterations()) * kBatch;
  state.counters["unsigned_cpu_ms_per_file"] = plain * 1000 / n;
  state.counters["long_term_cpu_ms_per_file"] = long_term * 1000 / n;
  state.counters["ratio"] = long_term / plain;
  state.SetLabel(long_term / plain <= kGoalRatio ? "goal: ratio <= 2, met"
                                                 : "goal: ratio <= 2, NOT met");
}
BENCHMARK(BM_LongTermBatchAgainstUnsigned)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->MinTime(3);

// Reading one report's CMS: the hand reader, strict DER and all, against
// OpenSSL's decoder (which decodes the carried certificates again each time,
// where the check takes them decoded once per run from its store). The
// floor is OpenSSL's decoder; ratio below 1 is what reading by hand saves.
void BM_ReadCmsByHandAgainstOpenSsl(benchmark::State& state) {
  // A signature as a report carries it: the signer's certificate and its
  // one-time issuer.
  static const SigningKey identity = CreateSigningIdentity(
      "CN=Cold room 3,O=Example Logistics", 3650, SigningKeyKind::kEcdsaP256, kNow - 86400);
  const std::vector<unsigned char> der = MakeCadesSignature(identity, "covered bytes").der;
  constexpr int kReads = 1000;
  double hand = 0;
  double openssl = 0;
  for (auto _ : state) {
    const double t0 = CpuNow();
    for (int i = 0; i < kReads; ++i) {
      CmsSignedData cms;
      if (ReadCmsSignedData(der, &cms) != nullptr) state.SkipWithError("not read by hand");
      benchmark::DoNotOptimize(cms);
    }
    const double t1 = CpuNow();
    for (int i = 0; i < kReads; ++i) {
      const unsigned char* p = der.data();
      CmsPtr cms(d2i_CMS_ContentInfo(nullptr, &p, static_cast<long>(der.size())));
      if (!cms) state.SkipWithError("not read by OpenSSL");
      benchmark::DoNotOptimize(cms);
    }
    const double t2 = CpuNow();
    hand += t1 - t0;
    openssl += t2 - t1;
    state.SetIterationTime(t1 - t0);
  }
  const auto n = static_cast<double>(state.iterations()) * kReads;
  state.counters["hand_us"] = hand * 1e6 / n;
  state.counters["openssl_us"] = openssl * 1e6 / n;
  state.counters["ratio"] = hand / openssl;
}
// A fixed count: OpenSSL's side takes a hundred times the time measured.
BENCHMARK(BM_ReadCmsByHandAgainstOpenSsl)
    ->UseManualTime()
    ->Iterations(20)
    ->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace fm::bench

BENCHMARK_MAIN();
