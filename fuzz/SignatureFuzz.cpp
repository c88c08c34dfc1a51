// Fuzz target: the signature check over arbitrary file contents. Whatever the
// bytes hold, it must end without a crash, in bounded memory, give the same
// state twice, never call signed a file with a byte appended after what a
// signature covers, and call signed only what OpenSSL's own CMS verification
// takes too.
#include <openssl/cms.h>
#include <openssl/err.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "signature/SignatureFields.h"
#include "signature/VerifySignature.h"

namespace {

fm::SignatureCheck Check(std::string_view bytes) {
  static const fm::TrustStore trust({}, 4102444800);  // 2100: no signing time is ahead
  return fm::CheckSignatureBytes(bytes, trust);
}

// Whether OpenSSL verifies each signature of a file the check called signed
// over the bytes it covers (its signer's certificate not judged).
bool OpenSslVerifiesAll(std::string_view bytes) {
  fm::MemoryPdfSource source(bytes);
  fm::PdfDocument document(source);
  for (const fm::PdfSignature& sig : fm::FindSignatureFields(document).signatures) {
    const auto& r = sig.ranges;
    const std::string covered =
        std::string(bytes.substr(r[0], r[1])) + std::string(bytes.substr(r[2], r[3]));
    const unsigned char* p = sig.der.data();
    fm::CmsPtr cms(d2i_CMS_ContentInfo(nullptr, &p, static_cast<long>(sig.der.size())));
    fm::BioPtr data(BIO_new_mem_buf(covered.data(), static_cast<int>(covered.size())));
    const bool ok = cms && data &&
                    CMS_verify(cms.get(), nullptr, nullptr, data.get(), nullptr,
                               CMS_NO_SIGNER_CERT_VERIFY | CMS_BINARY) == 1;
    ERR_clear_error();
    if (!ok) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const fm::SignatureCheck first = Check(bytes);
  const fm::SignatureCheck again = Check(bytes);
  if (first.status != again.status || first.problem != again.problem) {
    std::fprintf(stderr, "states differ: \"%s\" and \"%s\"\n",
                 fm::SignatureStateText(first).c_str(), fm::SignatureStateText(again).c_str());
    std::abort();
  }
  if (first.status == fm::SignatureStatus::kSigned &&
      Check(std::string(bytes) + "\n").status == fm::SignatureStatus::kSigned) {
    std::fprintf(stderr, "signed with a byte appended\n");
    std::abort();
  }
  if (first.status == fm::SignatureStatus::kSigned && !OpenSslVerifiesAll(bytes)) {
    std::fprintf(stderr, "signed, but OpenSSL does not verify it\n");
    std::abort();
  }
  return 0;
}
