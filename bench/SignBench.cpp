// Signing a report with a timestamp from a time-stamping authority on
// 127.0.0.1 against signing it without, and the round trip to that TSA alone
// (the same kind of request POSTed, its answer neither read nor checked), one
// after the other for each report. Goal: a timestamp costs at most one round
// trip more than signing without, with a tenth of a round trip allowed for
// the noise of a shared machine; extra_ms is what signing with the TSA costs
// beyond the two. The checked round trip (RequestTimestamp alone: the request
// made, sent, answered and its answer checked) shows how much of that extra
// is the check of the TSA's answer.
//
// The TSA is the tests' own (tests/support/test-tsa.py, `openssl ts -reply`
// behind a small server), started here; FROSTMARK_BENCH_TSA=URL names another
// on 127.0.0.1 instead. Times are wall time (a round trip is mostly waiting),
// with the processor time of this process beside each.
#include <benchmark/benchmark.h>
#include <openssl/rand.h>
#include <openssl/sha.h>
#include <openssl/ts.h>

#include <cstdlib>
#include <ctime>
#include <exception>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "bench/BenchSupport.h"
#include "identity/SigningIdentity.h"
#include "platform/HttpPost.h"
#include "signature/SignReport.h"
#include "support/TestTsa.h"
#include "timestamp/TimestampClient.h"

namespace fm::bench {
namespace {

constexpr int kReports = 20;
constexpr double kNoise = 0.1;  // of a round trip

double CpuNow() { return static_cast<double>(std::clock()) / CLOCKS_PER_SEC; }

// The URL of the TSA: the one named, or the test TSA started once; empty
// when it cannot be started.
std::string TsaUrl() {
  if (const char* named = std::getenv("FROSTMARK_BENCH_TSA"); named != nullptr && *named != '\0')
    return named;
  static const std::unique_ptr<test::TestTsa> tsa = []() -> std::unique_ptr<test::TestTsa> {
    try {
      return std::make_unique<test::TestTsa>();
    } catch (const std::exception&) {
      return nullptr;
    }
  }();
  return tsa ? tsa->Url() : std::string();
}

// An RFC 3161 request over a random digest, as RequestTimestamp makes one
// (SHA-256 imprint, a nonce, the TSA's certificate asked for), in DER.
std::vector<unsigned char> TimestampQuery() {
  unsigned char digest[SHA256_DIGEST_LENGTH];
  RAND_bytes(digest, sizeof digest);
  OpenSslPtr<TS_REQ, TS_REQ_free> request(TS_REQ_new());
  OpenSslPtr<TS_MSG_IMPRINT, TS_MSG_IMPRINT_free> imprint(TS_MSG_IMPRINT_new());
  OpenSslPtr<X509_ALGOR, X509_ALGOR_free> algorithm(X509_ALGOR_new());
  OpenSslPtr<ASN1_INTEGER, ASN1_INTEGER_free> nonce(ASN1_INTEGER_new());
  X509_ALGOR_set0(algorithm.get(), OBJ_nid2obj(NID_sha256), V_ASN1_NULL, nullptr);
  TS_MSG_IMPRINT_set_algo(imprint.get(), algorithm.get());
  TS_MSG_IMPRINT_set_msg(imprint.get(), digest, sizeof digest);
  ASN1_INTEGER_set_uint64(nonce.get(), 0x0123456789ABCDEFULL);
  TS_REQ_set_version(request.get(), 1);
  TS_REQ_set_msg_imprint(request.get(), imprint.get());
  TS_REQ_set_nonce(request.get(), nonce.get());
  TS_REQ_set_cert_req(request.get(), 1);
  unsigned char* der = nullptr;
  const int size = i2d_TS_REQ(request.get(), &der);
  if (size <= 0) return {};
  std::vector<unsigned char> out(der, der + size);
  OPENSSL_free(der);
  return out;
}

void BM_SignWithLoopbackTsa(benchmark::State& state) {
  const std::string url = TsaUrl();
  if (url.empty()) {
    state.SkipWithError("the test TSA cannot be started (python3 and openssl are needed)");
    return;
  }
  const std::vector<unsigned char> sealed = SealedSampleReport();
  const SigningKey key = CreateSigningIdentity("CN=Cold room 3,O=Example Logistics", 365,
                                               SigningKeyKind::kEcdsaP256, std::time(nullptr));
  const SignatureTimestamper timestamper = TimestamperAt(url);
  const std::vector<unsigned char> query = TimestampQuery();
  unsigned char digest[SHA256_DIGEST_LENGTH] = {};
  // Wall and processor time of each step, summed; the steps of one report
  // follow each other, so that a change in the TSA's pace touches all alike.
  struct Step {
    double wall = 0;
    double cpu = 0;
  };
  Step plain, stamped, round_trip, checked;
  auto timed = [](Step& step, auto&& work) {
    const double t = Now(), c = CpuNow();
    const bool ok = work();
    step.wall += Now() - t;
    step.cpu += CpuNow() - c;
    return ok;
  };
  for (auto _ : state) {
    bool ok = !query.empty();
    const double begin = stamped.wall;
    for (int i = 0; i < kReports; ++i) {
      ok = timed(plain,
                 [&] { return !SignSealedReport(sealed, key, std::time(nullptr)).empty(); }) &&
           ok;
      ok = timed(stamped,
                 [&] {
                   Reason problem;
                   const auto bytes = SignSealedReport(sealed, key, std::time(nullptr), {},
                                                       &timestamper, &problem);
                   return !bytes.empty() && problem.empty();
                 }) &&
           ok;
      ok = timed(round_trip,
                 [&] { return HttpPost(url, "application/timestamp-query", query).Ok(); }) &&
           ok;
      ok = timed(checked, [&] { return RequestTimestamp(url, digest).Ok(); }) && ok;
    }
    if (!ok) state.SkipWithError("the TSA did not give a token or an answer");
    state.SetIterationTime(stamped.wall - begin);
  }
  const double n = static_cast<double>(state.iterations()) * kReports;
  const double extra = stamped.wall - plain.wall - round_trip.wall;
  state.counters["unstamped_ms"] = plain.wall * 1000 / n;
  state.counters["timestamped_ms"] = stamped.wall * 1000 / n;
  state.counters["round_trip_ms"] = round_trip.wall * 1000 / n;
  state.counters["checked_round_trip_ms"] = checked.wall * 1000 / n;
  state.counters["extra_ms"] = extra * 1000 / n;
  state.counters["unstamped_cpu_ms"] = plain.cpu * 1000 / n;
  state.counters["timestamped_cpu_ms"] = stamped.cpu * 1000 / n;
  state.counters["round_trip_cpu_ms"] = round_trip.cpu * 1000 / n;
  state.counters["checked_round_trip_cpu_ms"] = checked.cpu * 1000 / n;
  state.counters["round_trips"] = (stamped.wall - plain.wall) / round_trip.wall;
  state.SetLabel(extra <= kNoise * round_trip.wall ? "goal: at most one round trip more, met"
                                                   : "goal: at most one round trip more, NOT met");
}
BENCHMARK(BM_SignWithLoopbackTsa)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(5);

}  // namespace
}  // namespace fm::bench

BENCHMARK_MAIN();
