// Reading a time-stamp token with OpenSSL's PKCS#7 and TS types.
#include "timestamp/TimestampToken.h"

#include <openssl/err.h>
#include <openssl/x509v3.h>

#include <cstdio>

namespace fm {

Pkcs7Ptr ReadTimestampToken(std::span<const unsigned char> der) {
  const unsigned char* p = der.data();
  Pkcs7Ptr token(d2i_PKCS7(nullptr, &p, static_cast<long>(der.size())));
  if (!token || p != der.data() + der.size() || !PKCS7_type_is_signed(token.get())) {
    ERR_clear_error();
    return nullptr;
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
