// The signing identity's commands over identity/.
#include "cli/CommandSigning.h"

#include <iostream>
#include <vector>

#include "app/SignatureAppearance.h"
#include "cli/CommandLineRequest.h"
#include "cli/ExitStatus.h"
#include "cli/Options.h"
#include "identity/SigningIdentity.h"
#include "platform/DataFolders.h"
#include "platform/EscapeControl.h"
#include "platform/FileStream.h"
#include "platform/HttpPost.h"
#include "platform/Passphrase.h"
#include "platform/siLang.h"
#include "resources/TextTable.h"

namespace fm::cli {
namespace {

// A PKCS#12 file is a few KiB, a passphrase file one line; anything past this
// is not one.
constexpr std::size_t kMaxPkcs12 = 1 << 20;
constexpr std::size_t kMaxPassphraseFile = 64 * 1024;

// Prints the identity and what is stored beside it. A part that cannot be used is reported in the
// place of its value instead of ending the output, so an expired certificate or an unreadable
// setting still leaves the rest to be seen.
void Show(const SigningKey& signer, const SigningContext& context, std::ostream& out) {
  const std::time_t now = context.now;
  const X509* cert = signer.certificate.get();
  std::string state;
  try {
    CheckSigningKeyValid(signer, now);
  } catch (const SigningError& e) {
    state = std::string(" (") + e.what() + ")";
  }
  // First what the auditor compares, with the file it is compared with:
  // export-certificate writes this certificate (the one-time issuer, or the
  // certificate itself when there is none).
  const X509* anchor = CertificateToTrust(signer);
  out << "For auditors to trust (signing export-certificate): "
      << EscapeControl(CertificateSubject(anchor)) << '\n'
      << "SHA-256 fingerprint to compare: " << CertificateFingerprint(anchor) << '\n'
      << "Subject: " << EscapeControl(CertificateSubject(cert)) << '\n'
      << "Valid from: " << CertificateNotBefore(cert) << '\n'
      << "Valid until: " << CertificateNotAfter(cert) << state << '\n';
  // Both are pointers: they are equal when the certificate is its own anchor, and its fingerprint
  // has then been printed already.
  if (anchor != cert)
    out << "Signing certificate's SHA-256 fingerprint: " << CertificateFingerprint(cert) << '\n';
  // Three outcomes share this one value: a URL, the reason it cannot be used, or nothing when none
  // is stored. The first two are escaped together when printed.
  std::optional<std::string> url;
  try {
    url = ReadTimestampUrl(context.folder);
  } catch (const SigningError& e) {
    url = std::string("cannot be used (") + e.what() + ")";
  }
  out << "Time-stamping authority: "
      << (url ? EscapeControl(*url) : "none (reports are signed without a timestamp)") << '\n';
  std::optional<std::string> meaning;
  try {
    meaning = ReadSignatureMeaning(context.folder);
    // The quotes set the user's own words apart from the error text and the default's description,
    // which are printed in the same place.
    if (meaning) meaning = "\"" + EscapeControl(*meaning) + "\"";
  } catch (const SigningError& e) {
    meaning = std::string("cannot be used (") + e.what() + ")";
  }
  out << "Meaning of the signature: "
      << (meaning ? *meaning : "the default (\"Issued by\" in the report's language)") << '\n';
  if (CanIssueForOthers(signer)) {
    out << "Note: this certificate can issue certificates for other names, and whoever trusts "
           "it trusts those too; make a new identity (signing remove, then signing create) and "
           "have auditors trust its issuer instead\n";
  }
}

// Nothing is returned both for a file that cannot be read and for one that is too large. An empty
// file gives an empty vector, which the caller passes on to be parsed.
std::optional<std::vector<unsigned char>> ReadSmallFile(const std::string& path) {
  try {
    TFileStream in(path);
    // The one byte beyond the limit tells a full file from one that is too large: 1048576 bytes
    // pass, while a longer file fills all 1048577 and is refused, without ever being read to its
    // end.
    std::vector<unsigned char> bytes(kMaxPkcs12 + 1);
    std::size_t size = 0;
    // A read may return fewer bytes than asked for, so reading goes on until one returns 0, the
    // end of the file, or the buffer is full.
    while (size < bytes.size()) {
      const std::size_t n = in.Read(bytes.data() + size, bytes.size() - size);
      if (n == 0) break;
      size += n;
    }
    if (size > kMaxPkcs12) return std::nullopt;
    bytes.resize(size);
    return bytes;
  } catch (const EStreamError&) {
    return std::nullopt;
  }
}

// The passphrase: the first line of the file named (the user's own, readable
// by nobody else), else asked at the terminal.
std::optional<std::string> Passphrase(const SigningOptions& options, const SigningContext& context,
                                      std::string& problem) {
  // A named file decides alone: when it fails, the terminal is not asked instead. Whenever nothing
  // is returned, problem holds the reason for the caller to print; an empty first line is a
  // passphrase, not a failure.
  if (options.passphrase_file) {
    std::optional<std::string> text;
    try {
      text = ReadDataFile(*options.passphrase_file, DataUse::kSecret, kMaxPassphraseFile);
    } catch (const EDataFolderError& e) {
      problem = std::string("the passphrase file ") + e.what();
      return std::nullopt;
    }
    if (!text) {
      problem = "cannot read the passphrase file " + *options.passphrase_file;
      return std::nullopt;
    }
    // Without a newline find gives npos and substr takes the whole text. "abc\r\nxyz" gives
    // "abc\r" and then "abc"; spaces are kept, as they may belong to the passphrase.
    std::string line = text->substr(0, text->find('\n'));
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return line;
  }
  // Calling an empty std::function would throw, so it is tested first; no asker and no answer end
  // in the same message.
  auto asked = context.ask_passphrase
                   ? context.ask_passphrase("Passphrase for " + EscapeControl(options.file) + ": ")
                   : std::nullopt;
  if (!asked) problem = "no terminal to ask for the passphrase: use --passphrase-file";
  return asked;
}

// The text ends its own line, so callers add no newline.
std::string AlreadySetUp(const SigningContext& context) {
  return "a signing identity is already set up (" +
         EscapeControl(SigningIdentityFile(context.folder)) +
         "): remove it first with 'frostmark-cli signing remove'\n";
}

int Store(const SigningKey& signer, const SigningOptions& options, const SigningContext& context,
          std::ostream& out, std::ostream& err) {
  try {
    // The key goes first: when an identity turns out to exist, the exception leaves before the URL
    // and meaning kept beside it are overwritten. RunSigning has looked already, so this catches
    // one that appeared since.
    StoreSigningKey(signer, context.folder);
    // An option that was not given leaves the stored value alone, while an empty one is passed on
    // to clear it.
    if (options.timestamp_url) StoreTimestampUrl(context.folder, *options.timestamp_url);
    if (options.meaning) StoreSignatureMeaning(context.folder, *options.meaning);
  } catch (const IdentityExistsError&) {
    err << AlreadySetUp(context);
    return kExitNotWritten;
  } catch (const SigningError& e) {
    err << EscapeControl(e.what()) << '\n';
    return kExitNotWritten;
  }
  Show(signer, context, out);
  return kExitOk;
}

}  // namespace

// Works in a fixed order: read the stored identity, check the options, check that the action fits
// what is stored, then act. An option refused on the way leaves the folder unchanged.
int RunSigning(const SigningOptions& options, const SigningContext& context, std::ostream& out,
               std::ostream& err) {
  // For remove, empty can also mean an identity that could not be read, so that action must not
  // rely on it.
  std::optional<SigningKey> stored;
  try {
    stored = ReadSigningKey(context.folder);
  } catch (const SigningError& e) {
    // A broken identity, or one in a folder we refuse, can still be removed
    // (or replaced after removing it); it is the user's to mend, no fault of ours.
    if (options.action != SigningAction::kRemove) {
      err << EscapeControl(e.what()) << "\n";
      return kExitNotWritten;
    }
  }
  if (!options.timestamp_url && !options.meaning && options.action == SigningAction::kSet) {
    err << "signing set: --timestamp-url or --meaning is required\n";
    return kExitUsage;
  }
  // An empty URL means no authority and skips both URL checks. The form is checked first, so the
  // host check below only sees an http or https URL.
  if (options.timestamp_url && !options.timestamp_url->empty() &&
      !IsHttpUrl(*options.timestamp_url)) {
    err << "signing: --timestamp-url needs an http:// or https:// URL, not '"
        << EscapeControl(*options.timestamp_url) << "'\n";
    return kExitUsage;
  }
  // Its line on the page names its host: one the line cannot hold is refused.
  if (options.timestamp_url && !options.timestamp_url->empty()) {
    const TsiLang texts(WorkerFrmTexts(), context.language);
    if (const std::string problem = TimestampHostProblem(*options.timestamp_url, texts);
        !problem.empty()) {
      err << "signing: " << EscapeControl(problem) << '\n';
      return kExitUsage;
    }
  }
  // Refused before anything is made or stored: a meaning is printed as
  // typed, never shortened, so one that cannot stand on the page never gets in.
  if (options.meaning && !options.meaning->empty()) {
    const TsiLang texts(WorkerFrmTexts(), context.language);
    if (const std::string problem = MeaningProblem(*options.meaning, texts); !problem.empty()) {
      err << "signing: " << EscapeControl(problem) << '\n';
      return kExitUsage;
    }
  }
  const bool creates =
      options.action == SigningAction::kCreate || options.action == SigningAction::kImport;
  // Checked before a key is made or a passphrase asked for, work that would be thrown away.
  if (creates && stored) {
    err << AlreadySetUp(context);
    return kExitNotWritten;
  }
  // Show, set and export dereference stored below without a test of their own and depend on this
  // one. Remove is let through, since having nothing to remove counts as done.
  if (!creates && options.action != SigningAction::kRemove && !stored) {
    err << "no signing identity is set up: make one with 'frostmark-cli signing create' or "
           "'frostmark-cli signing import'\n";
    return kExitUsage;
  }

  try {
    switch (options.action) {
      case SigningAction::kCreate:
        return Store(CreateSigningIdentity(options.subject, options.days,
                                           SigningKeyKind::kEcdsaP256, context.now),
                     options, context, out, err);
      case SigningAction::kImport: {
        const auto bytes = ReadSmallFile(options.file);
        if (!bytes) {
          err << "cannot read " << EscapeControl(options.file) << '\n';
          return kExitUsage;
        }
        std::string problem;
        // Asked only once the file has been read, so nobody types a passphrase for a file that
        // cannot be opened.
        const auto passphrase = Passphrase(options, context, problem);
        if (!passphrase) {
          err << EscapeControl(problem) << '\n';
          return kExitUsage;
        }
        return Store(ReadPkcs12(*bytes, *passphrase), options, context, out, err);
      }
      case SigningAction::kShow:
        Show(*stored, context, out);
        return kExitOk;
      case SigningAction::kSet:
        // Caught here because the options have passed their checks: a failure now is one of
        // storing, and the outer handler would report it as unusable input.
        try {
          if (options.timestamp_url) StoreTimestampUrl(context.folder, *options.timestamp_url);
          if (options.meaning) StoreSignatureMeaning(context.folder, *options.meaning);
        } catch (const SigningError& e) {
          err << EscapeControl(e.what()) << '\n';
          return kExitNotWritten;
        }
        Show(*stored, context, out);
        return kExitOk;
      case SigningAction::kExportCertificate:
        // Nothing else is written to out, so the output can be redirected straight into a
        // certificate file.
        out << CertificatePem(CertificateToTrust(*stored));
        return kExitOk;
      case SigningAction::kRemove:
        // The settings are cleared before the key: if that throws, the key is still there and
        // remove can be run again. They are cleared even when no key is stored.
        StoreTimestampUrl(context.folder, "");
        StoreSignatureMeaning(context.folder, "");
        if (!RemoveSigningKey(context.folder)) out << "no signing identity was set up\n";
        return kExitOk;
    }
  } catch (const SigningError& e) {
    err << EscapeControl(e.what()) << '\n';
    // Store and set handle their own storing errors, so what arrives here from create or import
    // comes from the input, such as a bad subject or a wrong passphrase. Remove takes no input, so
    // its failure is one of the folder.
    return options.action == SigningAction::kRemove ? kExitNotWritten : kExitUsage;
  }
  // Each case above returns, so only an action outside the enumeration gets here.
  return kExitSoftware;
}

int SigningCommand(const CommandLine& line, std::ostream& err) {
  // The values follow the order of SigningContext's fields. The time is taken once, so a new
  // certificate is made and then checked against the same moment.
  const SigningContext context{SigningFolder(), std::time(nullptr), ReadPassphraseFromTerminal,
                               LanguageOf(line)};
  return RunSigning(line.signing, context, std::cout, err);
}

}  // namespace fm::cli
