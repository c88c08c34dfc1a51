// The signing identity's commands over sign/.
#include "cli/CommandSigning.h"

#include <fstream>
#include <iterator>
#include <vector>

#include "cli/ExitStatus.h"
#include "platform/EscapeControl.h"
#include "sign/SigningIdentity.h"

namespace fm::cli {
namespace {

// A PKCS#12 file is a few KiB; anything past this is not one.
constexpr std::streamsize kMaxPkcs12 = 1 << 20;

void Show(const SigningKey& signer, std::time_t now, std::ostream& out) {
  const X509* cert = signer.certificate.get();
  std::string state;
  try {
    CheckSigningKeyValid(signer, now);
  } catch (const SigningError& e) {
    state = std::string(" (") + e.what() + ")";
  }
  out << "Subject: " << EscapeControl(CertificateSubject(cert)) << '\n'
      << "Valid from: " << CertificateNotBefore(cert) << '\n'
      << "Valid until: " << CertificateNotAfter(cert) << state << '\n'
      << "SHA-256 fingerprint: " << CertificateFingerprint(cert) << '\n';
}

std::optional<std::vector<unsigned char>> ReadSmallFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::vector<unsigned char> bytes(static_cast<std::size_t>(kMaxPkcs12) + 1);
  in.read(reinterpret_cast<char*>(bytes.data()), kMaxPkcs12 + 1);
  if (in.bad() || in.gcount() > kMaxPkcs12) return std::nullopt;
  bytes.resize(static_cast<std::size_t>(in.gcount()));
  return bytes;
}

// The passphrase: the first line of the file named, else asked at the terminal.
std::optional<std::string> Passphrase(const SigningOptions& options, const SigningContext& context,
                                      std::string& problem) {
  if (options.passphrase_file) {
    std::ifstream in(*options.passphrase_file, std::ios::binary);
    std::string line;
    if (!in || !std::getline(in, line)) {
      problem = "cannot read the passphrase file " + EscapeControl(*options.passphrase_file);
      return std::nullopt;
    }
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return line;
  }
  auto asked = context.ask_passphrase
                   ? context.ask_passphrase("Passphrase for " + options.file + ": ")
                   : std::nullopt;
  if (!asked) problem = "no terminal to ask for the passphrase: use --passphrase-file";
  return asked;
}

int Store(const SigningKey& signer, const SigningContext& context, std::ostream& out,
          std::ostream& err) {
  try {
    StoreSigningKey(signer, context.folder);
  } catch (const SigningError& e) {
    err << EscapeControl(e.what()) << '\n';
    return kExitNotWritten;
  }
  Show(signer, context.now, out);
  return kExitOk;
}

}  // namespace

int RunSigning(const SigningOptions& options, const SigningContext& context, std::ostream& out,
               std::ostream& err) {
  std::optional<SigningKey> stored;
  try {
    stored = ReadSigningKey(context.folder);
  } catch (const SigningError& e) {
    // A broken identity can still be removed or replaced after removing it.
    if (options.action != SigningAction::kRemove) {
      err << EscapeControl(e.what()) << "\n";
      return kExitSoftware;
    }
  }
  const bool creates =
      options.action == SigningAction::kCreate || options.action == SigningAction::kImport;
  if (creates && stored) {
    err << "a signing identity is already set up ("
        << EscapeControl(SigningIdentityFile(context.folder).string())
        << "): remove it first with 'frostmark-cli signing remove'\n";
    return kExitNotWritten;
  }
  if (!creates && options.action != SigningAction::kRemove && !stored) {
    err << "no signing identity is set up: make one with 'frostmark-cli signing create' or "
           "'frostmark-cli signing import'\n";
    return kExitUsage;
  }

  try {
    switch (options.action) {
      case SigningAction::kCreate:
        return Store(CreateSelfSignedKey(options.subject, options.days, SigningKeyKind::kEcdsaP256,
                                         context.now),
                     context, out, err);
      case SigningAction::kImport: {
        const auto bytes = ReadSmallFile(options.file);
        if (!bytes) {
          err << "cannot read " << EscapeControl(options.file) << '\n';
          return kExitUsage;
        }
        std::string problem;
        const auto passphrase = Passphrase(options, context, problem);
        if (!passphrase) {
          err << problem << '\n';
          return kExitUsage;
        }
        return Store(ReadPkcs12(*bytes, *passphrase), context, out, err);
      }
      case SigningAction::kShow:
        Show(*stored, context.now, out);
        return kExitOk;
      case SigningAction::kExportCertificate:
        out << CertificatePem(stored->certificate.get());
        return kExitOk;
      case SigningAction::kRemove:
        if (!RemoveSigningKey(context.folder)) out << "no signing identity was set up\n";
        return kExitOk;
    }
  } catch (const SigningError& e) {
    err << EscapeControl(e.what()) << '\n';
    return options.action == SigningAction::kRemove ? kExitNotWritten : kExitUsage;
  }
  return kExitSoftware;
}

}  // namespace fm::cli
