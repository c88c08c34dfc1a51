// Signing a sealed report so that the seal still holds: the signature's
// incremental update is appended, and free bits in the signature's unsigned
// attribute are chosen so that the seal's CRC over the whole file is again the
// one the seal states.
#pragma once

#include <ctime>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "sign/CadesSignature.h"

namespace fm {

// The sealed report with the signature appended, sealed and signed at once.
// Throws SigningError when the report carries no valid seal, when its structure
// cannot take the update, or when OpenSSL fails; nothing half-signed comes out.
std::vector<unsigned char> SignSealedReport(const std::vector<unsigned char>& sealed,
                                            const SigningKey& signer, std::time_t when);

// How a front end signs its reports with the identity stored in folder: a
// function from the sealed bytes to the signed ones (signed at the time it is
// called), or an empty one when no identity is set up, so reports stay as they
// always were. Throws SigningError when an identity is set up but cannot be
// used (broken, expired at now): the front end says so and makes no report.
using ReportSigner = std::function<std::vector<unsigned char>(const std::vector<unsigned char>&)>;
ReportSigner StoredIdentitySigner(const std::filesystem::path& folder, std::time_t now);

}  // namespace fm
