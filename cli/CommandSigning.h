// frostmark-cli signing: set up, show, export and remove this user's signing
// identity, with which every report is signed.
#pragma once

#include <ctime>
#include <functional>
#include <optional>
#include <ostream>
#include <string>

namespace fm::cli {

enum class SigningAction { kCreate, kImport, kShow, kExportCertificate, kSet, kRemove };

struct SigningOptions {
  SigningAction action = SigningAction::kShow;
  std::string subject;                         // create: "CN=…,O=…"
  int days = 365;                              // create: validity in days
  std::string file;                            // import: the PKCS#12 file
  std::optional<std::string> passphrase_file;  // import: the passphrase's first line
  std::optional<std::string> timestamp_url;    // create, import, set: the TSA ("": none)
  std::optional<std::string> meaning;  // create, import, set: of the signatures ("": the default)
};

// What the command needs from outside: where the identity lives, the time, and
// how to ask the person for a passphrase (empty: nobody to ask).
struct SigningContext {
  std::string folder;
  std::time_t now = 0;
  std::function<std::optional<std::string>(const std::string& prompt)> ask_passphrase;
  int language = 2;  // of the messages that have both (resources/Languages.h)
};

// Runs the action. create: a new ECDSA P-256 key and its certificate from a
// one-time issuer; import: the key and certificates of a PKCS#12 file; both
// refuse to replace an identity already set up (status 7) and print what show
// prints. show: subject, validity and SHA-256 fingerprints, and whether the
// certificate could vouch for other names; export-certificate: the
// certificate auditors trust (the issuer), as PEM; set: changes the
// time-stamping authority's URL or the meaning of the signatures kept beside
// the identity (create and import keep those given with them; a meaning that
// cannot stand on the page is refused before anything is stored); remove:
// forgets the identity, the URL and the meaning. Status 0 when done; 64 when
// the input cannot be used (no identity set up, an unreadable file, a wrong passphrase, a bad
// subject); 7 when the identity cannot be stored; 70 when the stored one is broken.
int RunSigning(const SigningOptions& options, const SigningContext& context, std::ostream& out,
               std::ostream& err);

struct CommandLine;
// signing ACTION: the line's action on this user's identity folder, now,
// asking a passphrase on the terminal.
int SigningCommand(const CommandLine& line, std::ostream& err);

}  // namespace fm::cli
