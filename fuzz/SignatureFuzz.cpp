// Fuzz target: the signature check over arbitrary file contents. Whatever the
// bytes hold, it must end without a crash, in bounded memory, give the same
// state twice, never call signed a file with a byte appended after what a
// signature covers, and call signed only what OpenSSL's own CMS verification
// takes too (a document timestamp's token over what it holds), in DER (OpenSSL encodes it back the
// same), with a key PDF readers verify.
#include <openssl/cms.h>
#include <openssl/core_names.h>
#include <openssl/err.h>

#include <algorithm>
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

// Whether der (a signature's contents, zero padding after it) is DER: OpenSSL
// encodes what it decoded from it the same.
bool IsDer(CMS_ContentInfo* cms, const std::vector<unsigned char>& der) {
  unsigned char* encoded = nullptr;
  const int size = i2d_CMS_ContentInfo(cms, &encoded);
  const bool same =
      size > 0 && static_cast<std::size_t>(size) <= der.size() &&
      std::equal(encoded, encoded + size, der.begin()) &&
      std::all_of(der.begin() + size, der.end(), [](unsigned char b) { return b == 0; });
  OPENSSL_free(encoded);
  return same;
}

// Whether the signer's key (after CMS_verify) is one PDF readers verify: RSA,
// or ECDSA on P-256, P-384 or P-521.
bool PdfReadersVerify(CMS_ContentInfo* cms) {
  STACK_OF(X509)* signers = CMS_get0_signers(cms);
  const EVP_PKEY* key =
      sk_X509_num(signers) == 1 ? X509_get0_pubkey(sk_X509_value(signers, 0)) : nullptr;
  sk_X509_free(signers);
  if (key == nullptr) return false;
  if (EVP_PKEY_is_a(key, "RSA")) return true;
  char curve[80] = {};
  return EVP_PKEY_is_a(key, "EC") &&
         EVP_PKEY_get_utf8_string_param(key, OSSL_PKEY_PARAM_GROUP_NAME, curve, sizeof curve,
                                        nullptr) == 1 &&
         (std::string_view(curve) == "prime256v1" || std::string_view(curve) == "secp384r1" ||
          std::string_view(curve) == "secp521r1");
}

// Whether OpenSSL verifies each signature of a file the check called signed
// over the bytes it covers (its signer's certificate not judged).
bool OpenSslVerifiesAll(std::string_view bytes) {
  fm::MemoryPdfSource source(bytes);
  fm::PdfDocument document(source);
  for (const fm::PdfSignature& sig : fm::FindSignatureFields(document).signatures) {
    if (sig.document_timestamp) {
      // A time-stamp token: its signature over the time-stamp information it
      // holds (its imprint is the check's own).
      const unsigned char* p = sig.der.data();
      fm::CmsPtr token(d2i_CMS_ContentInfo(nullptr, &p, static_cast<long>(sig.der.size())));
      const bool ok = token && CMS_verify(token.get(), nullptr, nullptr, nullptr, nullptr,
                                          CMS_NO_SIGNER_CERT_VERIFY | CMS_BINARY) == 1;
      ERR_clear_error();
      if (!ok) return false;
      continue;
    }
    const auto& r = sig.ranges;
    const std::string covered =
        std::string(bytes.substr(r[0], r[1])) + std::string(bytes.substr(r[2], r[3]));
    const unsigned char* p = sig.der.data();
    fm::CmsPtr cms(d2i_CMS_ContentInfo(nullptr, &p, static_cast<long>(sig.der.size())));
    // Through a buffering filter: given a memory BIO, OpenSSL 3.0's CMS_verify
    // copies it into one of its own, which it leaks when the content cannot
    // be digested (an unknown digest algorithm).
    fm::BioPtr data(BIO_new(BIO_f_buffer()));
    BIO_push(data.get(), BIO_new_mem_buf(covered.data(), static_cast<int>(covered.size())));
    const bool ok = cms && data &&
                    CMS_verify(cms.get(), nullptr, nullptr, data.get(), nullptr,
                               CMS_NO_SIGNER_CERT_VERIFY | CMS_BINARY) == 1 &&
                    IsDer(cms.get(), sig.der) && PdfReadersVerify(cms.get());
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
    std::fprintf(stderr,
                 "signed, but OpenSSL does not verify it (in DER, by a key PDF readers verify)\n");
    std::abort();
  }
  return 0;
}
