// Signing a sealed report so that the seal still holds: the signature's
// incremental update is appended, and free bits in the signature's unsigned
// attribute are chosen so that the seal's CRC over the whole file is again the
// one the seal states.
#pragma once

#include <ctime>
#include <string>
#include <vector>

#include "cms/CadesSignature.h"
#include "signature/SignatureUpdate.h"

namespace fm {

// The sealed report with the signature appended, sealed and signed at once.
// The seal is checked as ever, over the whole file; it names a CRC other than
// the unsigned revision's, so that the file cut back to that revision is
// invalid. With a timestamper the signature gets room for a time-stamp token
// and the token it gives (see MakeCadesSignature); when it gives none, the
// report is signed without, and *timestamp_problem (if given) says why.
// Throws SigningError when the report carries no valid seal, when its structure
// cannot take the update, or when OpenSSL fails; nothing half-signed comes out.
// With an appearance the signature shows on the page (SignatureAppearance);
// its timestamp_line only when the token came (the page never claims a
// timestamp the signature lacks: without one it is signed again without the
// line, the authority asked once).
std::vector<unsigned char> SignSealedReport(const std::vector<unsigned char>& sealed,
                                            const SigningKey& signer, std::time_t when,
                                            const SignatureAppearance& appearance = {},
                                            const SignatureTimestamper* timestamper = nullptr,
                                            Reason* timestamp_problem = nullptr);

}  // namespace fm
