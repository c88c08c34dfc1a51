// What reading a signature's CMS costs: the hand reader (cms/CmsSignedData)
// against OpenSSL's decoder of the same DER, and the whole CMS check of one
// signature (read, digest, verify, the chain judged once per run) beside them.
// The figures behind cms/README.md: OpenSSL's decoder decodes the carried
// certificates again for every signature, which the trust store already holds
// decoded; the hand reader only finds the places.
#include <benchmark/benchmark.h>
#include <openssl/cms.h>

#include <ctime>
#include <string_view>
#include <vector>

#include "cms/CadesSignature.h"
#include "cms/CmsSignedData.h"
#include "cms/VerifyCms.h"
#include "identity/SigningIdentity.h"
#include "trust/TrustStore.h"

namespace fm::bench {
namespace {

constexpr std::time_t kNow = 1797100000;
constexpr std::string_view kContent = "the bytes a report's signature covers";

struct Signature {
  SigningKey key = CreateSigningIdentity("CN=Cold room 3,O=Example Logistics", 3650,
                                         SigningKeyKind::kEcdsaP256, kNow - 86400);
  std::vector<unsigned char> der = MakeCadesSignature(key, kContent).der;
};

const Signature& TheSignature() {
  static const Signature signature;
  return signature;
}

void BM_HandReader(benchmark::State& state) {
  const auto& der = TheSignature().der;
  for (auto _ : state) {
    CmsSignedData parsed;
    benchmark::DoNotOptimize(ReadCmsSignedData(der, &parsed));
    benchmark::DoNotOptimize(parsed.signature.length);
  }
}
BENCHMARK(BM_HandReader);

void BM_OpenSslDecoder(benchmark::State& state) {
  const auto& der = TheSignature().der;
  for (auto _ : state) {
    const unsigned char* p = der.data();
    CmsPtr cms(d2i_CMS_ContentInfo(nullptr, &p, static_cast<long>(der.size())));
    benchmark::DoNotOptimize(cms.get());
  }
}
BENCHMARK(BM_OpenSslDecoder);

// The whole check of one signature with a run's trust store (its chain judged
// once, as a batch of one signer's reports has it).
void BM_WholeCmsCheck(benchmark::State& state) {
  const auto& der = TheSignature().der;
  const TrustStore trust(TrustSettings{}, kNow);
  for (auto _ : state) {
    CmsCheck check(der, trust);
    check.Update(reinterpret_cast<const unsigned char*>(kContent.data()), kContent.size());
    benchmark::DoNotOptimize(check.Verdict(std::nullopt));
  }
}
BENCHMARK(BM_WholeCmsCheck);

}  // namespace
}  // namespace fm::bench

BENCHMARK_MAIN();
