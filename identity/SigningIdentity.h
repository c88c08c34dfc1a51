// The signing identity of this user: a key and its certificate (with the
// certificate that issued it), made here or imported from an organisation's
// PKCS#12, kept in one file of the user's data folder that nobody else can
// read or change (platform/DataFolders.h).
#pragma once

#include <ctime>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cms/CadesSignature.h"
#include "platform/DataFolders.h"

namespace fm {

enum class SigningKeyKind { kEcdsaP256, kRsa3072 };

// A new identity for subject ("CN=…,O=…", commas inside a value escaped as
// "\,"), valid from now for days days: a signing certificate (no authority:
// digital signature and non-repudiation only) issued by a one-time issuer
// (an authority for exactly this subject, path length 0) whose key is thrown
// away once it has signed. The issuer is what auditors trust: it vouches for
// this one certificate and can never vouch for anyone else, while PDF readers
// that want an authority as their anchor (NSS, so pdfsig) still accept it.
// The issuer travels in chain. Throws SigningError for a subject it cannot use
// or when OpenSSL fails.
// How long a new certificate may be valid: from one day to a hundred years.
inline constexpr int kMinCertificateDays = 1;
inline constexpr int kMaxCertificateDays = 36500;

SigningKey CreateSigningIdentity(std::string_view subject, int days, SigningKeyKind kind,
                                 std::time_t now);

// An identity as earlier versions made it: one self-signed certificate that is
// an authority itself (so it could vouch for other names). Still verified and
// signed with; tests make such identities.
SigningKey CreateSelfSignedKey(std::string_view subject, int days, SigningKeyKind kind,
                               std::time_t now);

// The certificate an auditor should trust for this identity: the one-time
// issuer when the identity has one, else the identity's own certificate.
const X509* CertificateToTrust(const SigningKey& signer);

// Whether the identity's own certificate is an authority, able to issue
// certificates for other names (identities made by earlier versions).
bool CanIssueForOthers(const SigningKey& signer);

// The largest iteration count a PKCS#12 file may ask for (its MAC, its
// encryption): more only makes an import run for minutes.
inline constexpr long kMaxPkcs12Iterations = 1000000;

// The key and certificates of a PKCS#12 file's bytes. Throws SigningError for
// a wrong passphrase, a file that is no PKCS#12 or one without key or
// certificate, iteration counts past kMaxPkcs12Iterations (refused before any
// is run), a key weaker than RSA-2048 or P-256, and a key reports cannot be
// signed with.
SigningKey ReadPkcs12(const std::vector<unsigned char>& bytes, const std::string& passphrase);

// Refused when storing: an identity is set up already (another run may just
// have made one).
class IdentityExistsError : public SigningError {
 public:
  using SigningError::SigningError;
};

// Writes the key and its certificates as the folder's new identity file (the
// folder and the parents made private, the file written through
// SavePrivateFile). Throws IdentityExistsError when one is there already,
// SigningError when it cannot be stored.
void StoreSigningKey(const SigningKey& signer, const std::string& folder);

// The identity stored in folder, or nothing when none is configured. Throws
// SigningError when one is there but unreadable or broken, or its key does not
// belong to its certificate, or its folder or file could be read or changed by
// others: such an identity must never silently give unsigned reports. An
// identity where an older version kept it (LegacyIdentityFile) is moved here
// on the way.
std::optional<SigningKey> ReadSigningKey(const std::string& folder);

// Throws SigningError when the certificate is not yet valid or expired at now.
void CheckSigningKeyValid(const SigningKey& signer, std::time_t now);

// ReadSigningKey, then CheckSigningKeyValid: the identity reports are signed with.
std::optional<SigningKey> LoadSigningKey(const std::string& folder, std::time_t now);

// Removes the stored identity; false when there was none. Throws SigningError
// when it cannot be removed.
bool RemoveSigningKey(const std::string& folder);

// The URL of the time-stamping authority the identity's reports ask for a
// time-stamp, kept beside the identity in its folder, readable by the user
// alone (whoever learns it learns which TSA an organisation uses, and whoever
// changes it chooses where signatures are sent); nothing when none is set.
// Throws SigningError when the file is there but cannot be used.
std::optional<std::string> ReadTimestampUrl(const std::string& folder);

// Sets the URL, replacing one set before; an empty url forgets it. Throws
// SigningError for a URL that is not http:// or https://, or when it cannot
// be stored.
void StoreTimestampUrl(const std::string& folder, const std::string& url);

// The meaning of the identity's signatures ("Approved for release"), as typed,
// kept beside the identity like the URL; nothing when none is set (the report
// then says the default in its own language). Throws SigningError when the
// file is there but cannot be read.
std::optional<std::string> ReadSignatureMeaning(const std::string& folder);

// Sets the meaning (UTF-8, one line; whether it can be drawn is the caller's
// to check), replacing one set before; an empty one forgets it. Throws
// SigningError when it cannot be stored.
void StoreSignatureMeaning(const std::string& folder, const std::string& meaning);

// The certificate as PEM text.
std::string CertificatePem(const X509* cert);

// A certificate's validity as "YYYY-MM-DD HH:MM:SS UTC" texts.
std::string CertificateNotBefore(const X509* cert);
std::string CertificateNotAfter(const X509* cert);

}  // namespace fm
