// A batch of signed reports against the same batch unsigned, each batch through
// the whole check of seal and signature with one trust store for the batch, as
// a validate run has: the store (the auditor's certificate and the system's CA
// bundle) is built once, so a signature costs its hash and its check, not a
// parse of the bundle. Goal: the signed batch within 2x the unsigned one.
//
// The batches are timed in processor time, not wall time: the machine this
// runs on is shared, and the ratio should not move with its load. The floor
// is timed beside them: for each signed file one SHA-256 of its bytes and one
// check of a signature by the same key, the work no reader of a signature can
// leave out; floor_ratio is the ratio a reader doing only that would reach.
#include <benchmark/benchmark.h>
#include <openssl/evp.h>
#include <openssl/sha.h>

#include <ctime>
#include <string>
#include <vector>

#include "bench/BenchSupport.h"
#include "check/CheckReport.h"
#include "cms/CmsSignedData.h"
#include "identity/SigningIdentity.h"
#include "signature/SignReport.h"

namespace fm::bench {
namespace {

constexpr int kBatch = 300;
constexpr std::time_t kNow = 1797100000;
constexpr double kGoalRatio = 2;

// Seconds of processor time this process has used.
double CpuNow() { return static_cast<double>(std::clock()) / CLOCKS_PER_SEC; }

struct Batches {
  test::ScratchDir scratch;
  std::vector<std::string> unsigned_files;
  std::vector<std::string> signed_files;
  std::vector<std::vector<unsigned char>> signed_bytes;
  std::string cert;
  SigningKey key;

  Batches() {
    const std::vector<unsigned char> sealed = SealedSampleReport();
    key = CreateSelfSignedKey("CN=Cold room 3,O=Example Logistics", 3650,
                              SigningKeyKind::kEcdsaP256, kNow - 86400);
    const std::string pem = CertificatePem(key.certificate.get());
    cert = scratch.Write("cert.pem", {pem.begin(), pem.end()});
    for (int i = 0; i < kBatch; ++i) {
      // Each signed differently, as a folder of reports would be.
      const auto bytes = SignSealedReport(sealed, key, kNow - 3600 + i);
      unsigned_files.push_back(scratch.Write("u" + std::to_string(i) + ".pdf", sealed));
      signed_files.push_back(scratch.Write("s" + std::to_string(i) + ".pdf", bytes));
      signed_bytes.push_back(bytes);
    }
  }
};

// The floor for the signed batch: each file's SHA-256 and one signature check
// by the signer's key (over a message the size of a signature's attributes).
bool FloorBatch(const Batches& batches) {
  static const std::vector<unsigned char> message(200, 'a');
  static const std::vector<unsigned char> signature = [&batches] {
    EvpMdCtxPtr ctx(EVP_MD_CTX_new());
    std::size_t size = 0;
    EVP_DigestSignInit(ctx.get(), nullptr, EVP_sha256(), nullptr, batches.key.key.get());
    EVP_DigestSign(ctx.get(), nullptr, &size, message.data(), message.size());
    std::vector<unsigned char> out(size);
    EVP_DigestSign(ctx.get(), out.data(), &size, message.data(), message.size());
    out.resize(size);
    return out;
  }();
  bool ok = true;
  for (const auto& bytes : batches.signed_bytes) {
    unsigned char digest[SHA256_DIGEST_LENGTH];
    SHA256(bytes.data(), bytes.size(), digest);
    benchmark::DoNotOptimize(digest);
    EvpMdCtxPtr ctx(EVP_MD_CTX_new());
    ok = ok &&
         EVP_DigestVerifyInit(ctx.get(), nullptr, EVP_sha256(), nullptr, batches.key.key.get()) ==
             1 &&
         EVP_DigestVerify(ctx.get(), signature.data(), signature.size(), message.data(),
                          message.size()) == 1;
  }
  return ok;
}

// The batch checked as validate checks it; false if a report is not as expected.
bool CheckBatch(const std::vector<std::string>& files, const ReportCheckOptions& options,
                bool trusted) {
  const TrustStore trust(options.trust, kNow);
  bool ok = true;
  for (const std::string& file : files) {
    const ReportCheck check = CheckReport(file, options, trust);
    ok = ok && check.valid && check.signature && check.signature->trusted == trusted;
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
  double plain = 0;
  double signed_time = 0;
  double floor = 0;
  for (auto _ : state) {
    const double t0 = CpuNow();
    const bool unsigned_ok = CheckBatch(batches.unsigned_files, options, false);
    const double t1 = CpuNow();
    const bool signed_ok = CheckBatch(batches.signed_files, options, true);
    const double t2 = CpuNow();
    const bool floor_ok = FloorBatch(batches);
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
