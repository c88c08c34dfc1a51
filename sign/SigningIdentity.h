// The signing identity of this user: a key and its certificate, made here
// (self-signed) or imported from an organisation's PKCS#12, kept in one file
// readable by the user alone.
#pragma once

#include <ctime>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sign/CadesSignature.h"

namespace fm {

enum class SigningKeyKind { kEcdsaP256, kRsa3072 };

// A new key and a self-signed certificate for subject ("CN=…,O=…", commas
// inside a value escaped as "\,"), valid from now for days days. Throws
// SigningError for a subject it cannot use or when OpenSSL fails.
SigningKey CreateSelfSignedKey(std::string_view subject, int days, SigningKeyKind kind,
                               std::time_t now);

// The key and certificates of a PKCS#12 file's bytes. Throws SigningError for
// a wrong passphrase, a file that is no PKCS#12 or one without key or certificate.
SigningKey ReadPkcs12(const std::vector<unsigned char>& bytes, const std::string& passphrase);

// The folder the identity lives in: $XDG_DATA_HOME/frostmark/signing, else
// ~/.local/share/frostmark/signing (%APPDATA%\frostmark\signing on Windows).
// Empty when none of these is set.
std::filesystem::path SigningFolder();

// The identity's file in folder.
std::filesystem::path SigningIdentityFile(const std::filesystem::path& folder);

// Writes the key and its certificates to the folder's identity file (the folder
// made 0700, the file 0600), replacing any earlier one. Throws SigningError.
void StoreSigningKey(const SigningKey& signer, const std::filesystem::path& folder);

// The identity stored in folder, or nothing when none is configured. Throws
// SigningError when one is there but unreadable or broken, or its key does not
// belong to its certificate: such an identity must never silently give
// unsigned reports.
std::optional<SigningKey> ReadSigningKey(const std::filesystem::path& folder);

// Throws SigningError when the certificate is not yet valid or expired at now.
void CheckSigningKeyValid(const SigningKey& signer, std::time_t now);

// ReadSigningKey, then CheckSigningKeyValid: the identity reports are signed with.
std::optional<SigningKey> LoadSigningKey(const std::filesystem::path& folder, std::time_t now);

// Removes the stored identity; false when there was none. Throws SigningError
// when it cannot be removed.
bool RemoveSigningKey(const std::filesystem::path& folder);

// The certificate as PEM text.
std::string CertificatePem(const X509* cert);

// A certificate's validity as "YYYY-MM-DD HH:MM:SS UTC" texts.
std::string CertificateNotBefore(const X509* cert);
std::string CertificateNotAfter(const X509* cert);

}  // namespace fm
