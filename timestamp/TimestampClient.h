// Asking a time-stamping authority (RFC 3161) for a token over a SHA-256
// digest, and checking its answer before it is used: the token that comes
// back is one this request asked for, signed by a certificate meant for
// time-stamping. Whether that TSA is trusted is the verifier's to judge.
#pragma once

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/HttpPost.h"
#include "platform/Reason.h"

namespace fm {

struct TimestampResult {
  enum class Failure {
    kNone,
    kUnreachable,  // the TSA could not be reached (or the URL cannot be used)
    kTimedOut,     // it did not answer in time
    kRefused,      // it answered with an HTTP error or did not grant the request
    kInvalid,      // its answer does not check
  };
  Failure failure = Failure::kNone;
  std::vector<unsigned char> token;  // kNone: the TimeStampToken's DER (a CMS SignedData)
  std::string problem;               // otherwise: why, in English, for people
  Reason why;                        // the same, to be worded in the reader's language

  bool Ok() const { return failure == Failure::kNone; }
};

// Asks the TSA at url for a token over sha256 (32 bytes) with a random nonce
// and its certificate requested, and checks the answer: status granted, the
// imprint and the nonce ours, the token's signature verifying with the
// certificate it carries, that certificate's critical Time Stamping usage.
TimestampResult RequestTimestamp(const std::string& url, std::span<const unsigned char> sha256,
                                 const HttpLimits& limits = {});

// The same as a signer's timestamper (the function a signature or a document
// timestamp asks): the checked token for a digest, or nothing with the
// problem, to be worded for people.
std::function<std::optional<std::vector<unsigned char>>(std::span<const unsigned char>, Reason&)>
TimestamperAt(std::string url);

}  // namespace fm
