// What the signer and the verifier both need of a time-stamp token: its
// reading, the usage its TSA's certificate must have, its time.
#pragma once

#include <openssl/ts.h>
#include <openssl/x509.h>

#include <ctime>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>

namespace fm {

struct Pkcs7Deleter {
  void operator()(PKCS7* p) const { PKCS7_free(p); }
};
struct TstInfoDeleter {
  void operator()(TS_TST_INFO* p) const { TS_TST_INFO_free(p); }
};
using Pkcs7Ptr = std::unique_ptr<PKCS7, Pkcs7Deleter>;
using TstInfoPtr = std::unique_ptr<TS_TST_INFO, TstInfoDeleter>;

// A token's DER read as the whole of those bytes, or null.
Pkcs7Ptr ReadTimestampToken(std::span<const unsigned char> der);

// The certificate one DER encoding holds (exactly those bytes) as a reference
// of the caller's own, or null.
using CertificateDecoder = std::function<X509*(std::span<const unsigned char> der)>;

// The same token, its carried certificates taken from decode instead of
// decoded with it: decoding a certificate's key is most of what reading a
// token costs, and a verifier's run meets the same TSA certificates in every
// report (its trust store keeps them decoded). A token whose certificates
// cannot be taken apart so is read whole, as above: either way it is read
// exactly as OpenSSL reads it.
Pkcs7Ptr ReadTimestampToken(std::span<const unsigned char> der, const CertificateDecoder& decode);

// Whether cert may sign time-stamps: an extended key usage that is critical
// and names Time Stamping alone (RFC 3161, 2.3).
bool HasTimeStampingUsage(X509* cert);

// The token's signer: the one certificate it carries that its signer
// information names; null when there is none.
X509* TimestampSigner(PKCS7* token);

// The token's time (TSTInfo genTime) as seconds since 1970, or nothing when
// it cannot be read.
std::optional<std::time_t> TimestampTime(TS_TST_INFO* info);

// The token's time as "YYYY-MM-DD HH:MM UTC".
std::string TimestampTimeText(std::time_t when);

}  // namespace fm
