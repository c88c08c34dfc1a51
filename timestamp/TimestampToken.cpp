// Reading a time-stamp token with OpenSSL's PKCS#7 and TS types.
#include "timestamp/TimestampToken.h"

#include <openssl/err.h>
#include <openssl/x509v3.h>

#include <cstdio>
#include <optional>
#include <vector>

namespace fm {
namespace {

// Certificates taken apart from one token: a TSA's chain is a few.
constexpr std::size_t kMaxTokenCertificates = 16;

constexpr unsigned char kSequence = 0x30;
constexpr unsigned char kSet = 0x31;
constexpr unsigned char kInteger = 0x02;
constexpr unsigned char kOid = 0x06;
constexpr unsigned char kContext0 = 0xA0;  // [0], constructed

// One DER element at the start of bytes: its tag, header and contents'
// sizes. Only a low tag number and a definite length in its shortest form
// are taken; the rest is left to OpenSSL's reading of the whole token.
struct Element {
  unsigned char tag = 0;
  std::size_t header = 0;
  std::size_t length = 0;
  std::size_t Size() const { return header + length; }
};

std::optional<Element> ReadElement(std::span<const unsigned char> bytes) {
  if (bytes.size() < 2 || (bytes[0] & 0x1F) == 0x1F) return std::nullopt;
  Element e;
  e.tag = bytes[0];
  if (bytes[1] < 0x80) {
    e.header = 2;
    e.length = bytes[1];
  } else {
    const std::size_t digits = bytes[1] & 0x7F;
    if (digits == 0 || digits > 4 || bytes.size() < 2 + digits || bytes[2] == 0)
      return std::nullopt;
    for (std::size_t k = 0; k < digits; ++k) e.length = e.length << 8 | bytes[2 + k];
    if (e.length < 0x80) return std::nullopt;
    e.header = 2 + digits;
  }
  if (e.length > bytes.size() - e.header) return std::nullopt;
  return e;
}

void AppendHeader(std::vector<unsigned char>& out, unsigned char tag, std::size_t length) {
  out.push_back(tag);
  if (length < 0x80) {
    out.push_back(static_cast<unsigned char>(length));
    return;
  }
  unsigned char digits[sizeof(std::size_t)];
  std::size_t count = 0;
  for (std::size_t rest = length; rest != 0; rest >>= 8)
    digits[count++] = static_cast<unsigned char>(rest & 0xFF);
  out.push_back(static_cast<unsigned char>(0x80 | count));
  while (count > 0) out.push_back(digits[--count]);
}

// A token taken apart: its DER without the SignedData's certificates field,
// and each certificate's DER, in order.
struct WithoutCertificates {
  std::vector<unsigned char> der;
  std::vector<std::span<const unsigned char>> certificates;
};

// ContentInfo { contentType, [0] EXPLICIT SignedData { version,
// digestAlgorithms, encapContentInfo, [0] IMPLICIT certificates, ... } }.
// Nothing when the token is not of that shape, or has no certificate.
std::optional<WithoutCertificates> TakeApart(std::span<const unsigned char> der) {
  const auto info = ReadElement(der);
  if (!info || info->tag != kSequence || info->Size() != der.size()) return std::nullopt;
  const auto inside = der.subspan(info->header);
  const auto type = ReadElement(inside);
  if (!type || type->tag != kOid) return std::nullopt;
  const auto wrapped = inside.subspan(type->Size());
  const auto content = ReadElement(wrapped);
  if (!content || content->tag != kContext0 || content->Size() != wrapped.size())
    return std::nullopt;
  const auto signed_data = wrapped.subspan(content->header);
  const auto outer = ReadElement(signed_data);
  if (!outer || outer->tag != kSequence || outer->Size() != signed_data.size()) return std::nullopt;
  const auto body = signed_data.subspan(outer->header);
  std::size_t at = 0;
  for (const unsigned char tag : {kInteger, kSet, kSequence}) {
    const auto field = ReadElement(body.subspan(at));
    if (!field || field->tag != tag) return std::nullopt;
    at += field->Size();
  }
  const auto field = ReadElement(body.subspan(at));
  if (!field || field->tag != kContext0 || field->length == 0) return std::nullopt;
  WithoutCertificates apart;
  for (auto rest = body.subspan(at + field->header, field->length); !rest.empty();) {
    const auto cert = ReadElement(rest);
    if (!cert || cert->tag != kSequence || apart.certificates.size() == kMaxTokenCertificates)
      return std::nullopt;
    apart.certificates.push_back(rest.first(cert->Size()));
    rest = rest.subspan(cert->Size());
  }
  // The same elements again, the certificates' field left out.
  std::vector<unsigned char> kept(body.begin(), body.begin() + static_cast<std::ptrdiff_t>(at));
  kept.insert(kept.end(), body.begin() + static_cast<std::ptrdiff_t>(at + field->Size()),
              body.end());
  std::vector<unsigned char> sequence;
  AppendHeader(sequence, kSequence, kept.size());
  sequence.insert(sequence.end(), kept.begin(), kept.end());
  std::vector<unsigned char> explicit_content;
  AppendHeader(explicit_content, kContext0, sequence.size());
  explicit_content.insert(explicit_content.end(), sequence.begin(), sequence.end());
  AppendHeader(apart.der, kSequence, type->Size() + explicit_content.size());
  apart.der.insert(apart.der.end(), inside.begin(),
                   inside.begin() + static_cast<std::ptrdiff_t>(type->Size()));
  apart.der.insert(apart.der.end(), explicit_content.begin(), explicit_content.end());
  return apart;
}

}  // namespace

Pkcs7Ptr ReadTimestampToken(std::span<const unsigned char> der) {
  const unsigned char* p = der.data();
  Pkcs7Ptr token(d2i_PKCS7(nullptr, &p, static_cast<long>(der.size())));
  if (!token || p != der.data() + der.size() || !PKCS7_type_is_signed(token.get())) {
    ERR_clear_error();
    return nullptr;
  }
  return token;
}

Pkcs7Ptr ReadTimestampToken(std::span<const unsigned char> der, const CertificateDecoder& decode) {
  const auto apart = TakeApart(der);
  if (!apart) return ReadTimestampToken(der);
  Pkcs7Ptr token = ReadTimestampToken(apart->der);
  // The rest must have read as a signed token without certificates, and each
  // certificate as exactly its bytes; otherwise OpenSSL's reading of the
  // whole token is the verdict.
  if (!token || token->d.sign == nullptr || token->d.sign->cert != nullptr)
    return ReadTimestampToken(der);
  for (const auto& bytes : apart->certificates) {
    X509* cert = decode(bytes);
    const bool added = cert != nullptr && PKCS7_add_certificate(token.get(), cert) == 1;
    X509_free(cert);  // the token holds a reference of its own
    if (!added) {
      ERR_clear_error();
      return ReadTimestampToken(der);
    }
  }
  return token;
}

bool HasTimeStampingUsage(X509* cert) {
  const int at = X509_get_ext_by_NID(cert, NID_ext_key_usage, -1);
  if (at < 0 || X509_EXTENSION_get_critical(X509_get_ext(cert, at)) != 1) return false;
  // Computes the extension flags (and fails for a certificate whose
  // extensions cannot be read).
  const bool usage = (X509_get_extension_flags(cert) & EXFLAG_XKUSAGE) != 0 &&
                     (X509_get_extension_flags(cert) & EXFLAG_INVALID) == 0 &&
                     X509_get_extended_key_usage(cert) == XKU_TIMESTAMP;
  ERR_clear_error();
  return usage;
}

X509* TimestampSigner(PKCS7* token) {
  STACK_OF(X509)* signers = PKCS7_get0_signers(token, nullptr, 0);
  X509* signer = sk_X509_num(signers) == 1 ? sk_X509_value(signers, 0) : nullptr;
  sk_X509_free(signers);
  ERR_clear_error();
  return signer;
}

std::optional<std::time_t> TimestampTime(TS_TST_INFO* info) {
  const ASN1_GENERALIZEDTIME* time = TS_TST_INFO_get_time(info);
  std::unique_ptr<ASN1_TIME, decltype(&ASN1_TIME_free)> epoch(ASN1_TIME_set(nullptr, 0),
                                                              ASN1_TIME_free);
  int days = 0;
  int seconds = 0;
  if (time == nullptr || !epoch || ASN1_TIME_diff(&days, &seconds, epoch.get(), time) != 1) {
    ERR_clear_error();
    return std::nullopt;
  }
  return static_cast<std::time_t>(days) * 86400 + seconds;
}

std::string TimestampTimeText(std::time_t when) {
  std::unique_ptr<ASN1_TIME, decltype(&ASN1_TIME_free)> time(ASN1_TIME_set(nullptr, when),
                                                             ASN1_TIME_free);
  std::tm tm{};
  if (!time || ASN1_TIME_to_tm(time.get(), &tm) != 1) return "?";
  char text[80];
  std::snprintf(text, sizeof(text), "%04d-%02d-%02d %02d:%02d UTC", tm.tm_year + 1900,
                tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min);
  return text;
}

}  // namespace fm
