// CMS through OpenSSL. OpenSSL always adds a signing-time attribute when it
// signs; PAdES leaves it out, so the attributes are signed again without it.
#include "cms/CadesSignature.h"

#include <openssl/objects.h>

#include <algorithm>
#include <string>

namespace fm {
namespace {

// Our own attribute, outside the signature, that carries the free bits: an OID
// under the UUID arc (2.25), which needs no registration.
constexpr const char* kFreeBitsOid = "2.25.190467839075894936930401308470792258025";

// Turns a failed OpenSSL step into a SigningError that carries the step's name and OpenSSL's own
// error text. It belongs directly around the call it judges, before another call can add errors.
void Check(bool ok, const char* step) {
  if (!ok) throw SigningError(std::string("signing failed (") + step + "): " + TakeOpenSslError());
}

std::vector<unsigned char> Der(const X509_ATTRIBUTE* attribute) {
  unsigned char* bytes = nullptr;
  // With bytes null, i2d allocates the buffer itself, so it is copied into the vector and released
  // with OPENSSL_free.
  const int size = i2d_X509_ATTRIBUTE(attribute, &bytes);
  Check(size > 0, "attribute encoding");
  std::vector<unsigned char> der(bytes, bytes + size);
  OPENSSL_free(bytes);
  return der;
}

// Appends a DER length in its shortest form. Below 0x80 it is one byte. Above, a count byte comes
// before the big-endian digits: 300 is 0x012C, the loop collects 2C then 01, and 82 01 2C is
// written.
void AppendLength(std::vector<unsigned char>& out, std::size_t length) {
  if (length < 0x80) {
    out.push_back(static_cast<unsigned char>(length));
    return;
  }
  std::vector<unsigned char> digits;
  for (; length > 0; length >>= 8) digits.push_back(static_cast<unsigned char>(length));
  out.push_back(static_cast<unsigned char>(0x80 | digits.size()));
  out.insert(out.end(), digits.rbegin(), digits.rend());
}

}  // namespace

void SignAttributes(CMS_SignerInfo* si, EVP_PKEY* key) {
  std::vector<std::vector<unsigned char>> elements;
  for (int i = 0; i < CMS_signed_get_attr_count(si); ++i)
    elements.push_back(Der(CMS_signed_get_attr(si, i)));
  // Vectors compare byte by byte as unsigned values, a prefix first, which is DER's order for a
  // SET OF. A verifier rebuilds the set in this order, so another one would give a signature that
  // does not verify.
  std::sort(elements.begin(), elements.end());
  std::size_t length = 0;
  for (const auto& e : elements) length += e.size();
  // CMS signs the attributes under the SET OF tag 0x31, although in the SignerInfo they are
  // encoded under [0].
  std::vector<unsigned char> set = {0x31};
  AppendLength(set, length);
  for (const auto& e : elements) set.insert(set.end(), e.begin(), e.end());

  EvpMdCtxPtr ctx(EVP_MD_CTX_new());
  std::size_t size = 0;
  // The call without an output buffer only asks for the largest size a signature can have.
  Check(ctx && EVP_DigestSignInit(ctx.get(), nullptr, EVP_sha256(), nullptr, key) == 1 &&
            EVP_DigestSign(ctx.get(), nullptr, &size, set.data(), set.size()) == 1,
        "signature size");
  std::vector<unsigned char> signature(size);
  Check(EVP_DigestSign(ctx.get(), signature.data(), &size, set.data(), set.size()) == 1,
        "signature");
  // The second EVP_DigestSign set size to the real length, which for ECDSA can be below the
  // buffer's, so size is stored and not signature.size(). This replaces the value inside si.
  Check(ASN1_STRING_set(CMS_SignerInfo_get0_signature(si), signature.data(),
                        static_cast<int>(size)) == 1,
        "signature value");
}

// The token over the signature value as it now stands, or why there is none.
void AddTimestamp(CMS_SignerInfo* si, const SignatureTimestamper& timestamper,
                  CadesSignature& result) {
  const ASN1_OCTET_STRING* value = CMS_SignerInfo_get0_signature(si);
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int size = 0;
  Check(
      EVP_Digest(ASN1_STRING_get0_data(value), static_cast<std::size_t>(ASN1_STRING_length(value)),
                 digest, &size, EVP_sha256(), nullptr) == 1,
      "signature digest");
  Reason problem;
  // The span points into this function's stack, so the timestamper must not keep it after
  // returning.
  const auto token = timestamper(std::span<const unsigned char>(digest, size), problem);
  if (!token) {
    result.timestamp_problem = problem.empty() ? Reason::Of("tsa.none") : problem;
    return;
  }
  if (token->size() > kTimestampRoom || token->empty() || token->front() != 0x30) {
    result.timestamp_problem = Reason::Of("tsa.too-large");
    return;
  }
  // The token as it came, a SEQUENCE (ContentInfo) written unchanged.
  Check(CMS_unsigned_add1_attr_by_NID(si, NID_id_smime_aa_timeStampToken, V_ASN1_SEQUENCE,
                                      token->data(), static_cast<int>(token->size())) == 1,
        "time-stamp");
  result.timestamped = true;
}

CadesSignature MakeCadesSignature(const SigningKey& signer, std::string_view content,
                                  const SignatureTimestamper* timestamper) {
  // CMS_PARTIAL leaves the structure open until CMS_final, so that the signer and chain can be
  // added first. CMS_BINARY keeps the content's bytes from line-end translation, and
  // CMS_NOSMIMECAP leaves out the S/MIME capabilities attribute.
  const unsigned flags = CMS_DETACHED | CMS_BINARY | CMS_PARTIAL | CMS_NOSMIMECAP;
  CmsPtr cms(CMS_sign(nullptr, nullptr, nullptr, nullptr, flags));
  Check(cms != nullptr, "CMS");
  // CMS_CADES adds the signing-certificate-v2 attribute. The returned si belongs to cms and must
  // not be freed or outlive it.
  CMS_SignerInfo* si = CMS_add1_signer(cms.get(), signer.certificate.get(), signer.key.get(),
                                       EVP_sha256(), flags | CMS_CADES);
  Check(si != nullptr, "signer");
  for (const auto& cert : signer.chain) Check(CMS_add1_cert(cms.get(), cert.get()) == 1, "chain");
  BioPtr data(BIO_new_mem_buf(content.data(), static_cast<int>(content.size())));
  Check(data && CMS_final(cms.get(), data.get(), nullptr, flags & ~CMS_PARTIAL) == 1, "final");

  const int time_at = CMS_signed_get_attr_by_NID(si, NID_pkcs9_signingTime, -1);
  if (time_at >= 0) {
    // Deleting hands the attribute to the caller, hence the free. The signature CMS_final made
    // still covers it, so the remaining attributes must be signed again.
    X509_ATTRIBUTE_free(CMS_signed_delete_attr(si, time_at));
    SignAttributes(si, signer.key.get());
  }

  CadesSignature result;
  // Only now is the signature value final: a token requested before SignAttributes would cover a
  // value that is then replaced.
  if (timestamper != nullptr) AddTimestamp(si, *timestamper, result);

  result.der = EncodeWithFreeBits(cms.get(), si, &result.free_at);
  return result;
}

std::vector<unsigned char> EncodeWithFreeBits(CMS_ContentInfo* cms, CMS_SignerInfo* si,
                                              std::size_t* free_at) {
  const std::vector<unsigned char> zeros(kFreeBytes, 0);
  OpenSslPtr<ASN1_OBJECT, ASN1_OBJECT_free> oid(OBJ_txt2obj(kFreeBitsOid, 1));
  Check(oid && CMS_unsigned_add1_attr_by_OBJ(si, oid.get(), V_ASN1_OCTET_STRING, zeros.data(),
                                             static_cast<int>(zeros.size())) == 1,
        "free bits");

  unsigned char* der = nullptr;
  const int size = i2d_CMS_ContentInfo(cms, &der);
  Check(size > 0, "encoding");
  std::vector<unsigned char> encoded(der, der + size);
  OPENSSL_free(der);

  // The free bytes: the attribute's OID, then SET { OCTET STRING } of zeros.
  unsigned char* oid_der = nullptr;
  const int oid_size = i2d_ASN1_OBJECT(oid.get(), &oid_der);
  Check(oid_size > 0, "OID encoding");
  std::vector<unsigned char> marker(oid_der, oid_der + oid_size);
  OPENSSL_free(oid_der);
  // SET and OCTET STRING headers with one-byte lengths: 32 free bytes give 31 22 04 20. This form
  // holds only while kFreeBytes + 2 stays below 0x80.
  marker.insert(marker.end(), {0x31, kFreeBytes + 2, 0x04, kFreeBytes});
  marker.insert(marker.end(), zeros.begin(), zeros.end());
  // The match starts at the OID, and the zeros are the marker's last kFreeBytes bytes, so their
  // offset is the match plus the OID's size plus 4.
  const auto at = std::search(encoded.begin(), encoded.end(), marker.begin(), marker.end());
  Check(at != encoded.end(), "free bits not found");
  *free_at = static_cast<std::size_t>(at - encoded.begin()) + marker.size() - kFreeBytes;
  return encoded;
}

std::size_t CadesSignatureBound(const SigningKey& signer) {
  std::size_t bound = 4096;  // attributes, algorithms, a signature of up to 8192 bits
  // Without an output pointer i2d_X509 only returns the length. A negative result counts as 0,
  // since the cast would turn it into a huge size.
  bound += static_cast<std::size_t>(std::max(0, i2d_X509(signer.certificate.get(), nullptr)));
  for (const auto& cert : signer.chain)
    bound += static_cast<std::size_t>(std::max(0, i2d_X509(cert.get(), nullptr)));
  return bound;
}

}  // namespace fm
