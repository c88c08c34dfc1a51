// The long-term update of a signed report (PAdES B-LTA): one incremental
// update after the last that adds a document security store (the
// certificates, and revocation lists where they could be had, that let a
// verifier judge the signatures years later) and a document timestamp over
// the whole file, keeping the seal. Run again, it appends another one after
// it (a renewal before the last timestamp's authority ends): a later store
// only adds to the earlier one.
#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "cms/CadesSignature.h"

namespace fm {

// Fetches the revocation list at an http URL a certificate names: its DER,
// or nothing when it cannot be had (the update is made without it).
using CrlFetcher = std::function<std::optional<std::vector<unsigned char>>(const std::string& url)>;

// Room kept in a document timestamp's /Contents: a token with a chain of a
// few certificates, and the seal's free bytes added to it.
inline constexpr std::size_t kDocumentTimestampRoom = kTimestampRoom + 512;

struct LongTermUpdate {
  std::vector<unsigned char> bytes;  // the report with the update appended
  std::string field;                 // the timestamp's field: "DocumentTimestamp1", ...
  std::size_t contents_at = 0;       // offset of the '<' of its /Contents
  std::vector<unsigned char> token;  // the token it holds (with the seal's free bytes)
  std::size_t certificates = 0;      // certificates the store holds, in all
  std::size_t crls = 0;              // and revocation lists
};

// What one run learns once for all the reports it updates: the certificates
// the authority's tokens carry, so that each further report's store holds
// them from the start and one token is asked for, and each revocation list
// fetched (or found missing), by URL.
struct LongTermMemory {
  std::vector<std::vector<unsigned char>> tsa_certificates;
  std::map<std::string, std::optional<std::vector<unsigned char>>> crls;
};

// Appends the update to report (sealed and signed, its seal valid). The
// timestamper is asked for a token over the SHA-256 of the bytes the
// document timestamp covers (and once before, when the store does not yet
// hold the certificates its tokens carry); with fetch_crl, each certificate's
// http CRL distribution points are asked for the lists the store keeps. With
// memory, what an earlier call learnt is used and what this one learns kept.
// Throws SigningError when the report cannot take the update (no valid seal,
// not signed, a structure it cannot follow) or no token came (the
// timestamper's problem); nothing half-written comes out.
LongTermUpdate AppendLongTermUpdate(const std::vector<unsigned char>& report,
                                    const SignatureTimestamper& timestamper,
                                    const CrlFetcher* fetch_crl = nullptr,
                                    LongTermMemory* memory = nullptr);

}  // namespace fm
