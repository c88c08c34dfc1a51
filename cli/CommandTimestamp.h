// frostmark-cli timestamp: the long-term update (a document timestamp with
// the certificates a verifier needs) added to signed reports in place, so
// that they stay trusted after their signer's certificate ends.
#pragma once

#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "signature/LongTermUpdate.h"

namespace fm::cli {

struct TimestampOptions {
  std::vector<std::string> files;
  std::string url;  // the time-stamping authority
  int language = 0;
};

// For each file in order: refuses one that is not a valid signed report
// (saying why), else appends the update with a token from timestamper and
// writes the file by the rules of every save (the old one stays whole until
// the new one is complete; a link, the permissions and the owner kept), and
// prints one line per file: on out what was done, on err why not. With
// fetch_crl the revocation lists the certificates name go into the update
// too. Returns 0
// when every file was timestamped, 5 when one was refused as no valid signed
// report and nothing else failed, 7 when the authority gave no timestamp or a
// file could not be written.
int RunTimestamp(const TimestampOptions& options, const SignatureTimestamper& timestamper,
                 const CrlFetcher* fetch_crl, std::ostream& out, std::ostream& err);

struct CommandLine;
// timestamp REPORT...: the line's files, the authority of --timestamp-url or
// else the signing identity's (none is a usage error), revocation lists
// fetched over HTTP where a certificate names one.
int TimestampCommand(const CommandLine& line, std::ostream& err);

}  // namespace fm::cli
