// An RFC 3161 request through the HTTP seam, and the checks of its answer,
// with OpenSSL's TS types: the TSA's answer comes from the network and is
// judged before any byte of it reaches a report.
#include "timestamp/TimestampClient.h"

#include <openssl/bn.h>
#include <openssl/err.h>
#include <openssl/rand.h>

#include "timestamp/TimestampToken.h"

namespace fm {
namespace {

// RequestTimestamp works in one pass: it encodes a request, posts it, decodes the reply, and gives
// out the token's DER only after the status, signer, usage and signature checks have passed in
// that order. The request object is kept to the end, because the imprint and nonce to expect are
// taken from it again for the verification. Failures leave through Failed, transport errors by way
// of FromHttp, so each carries a message key and its English wording. TimestamperAt binds the same
// call to one URL as a callback.
template <typename T, void (*Free)(T*)>
struct Deleter {
  void operator()(T* p) const { Free(p); }
};
template <typename T, void (*Free)(T*)>
using Owned = std::unique_ptr<T, Deleter<T, Free>>;

// The TSA's certificate and the 8-byte nonce: enough that an answer for
// another request is never taken for ours.
constexpr int kNonceBytes = 8;

// Takes the oldest queued error and drops the rest, so that a later failure on this thread does
// not report a stale one. An empty queue gives "no detail", as when a digest of the wrong size
// stops the request before an OpenSSL call fails.
std::string OpenSslProblem() {
  const unsigned long code = ERR_get_error();
  ERR_clear_error();
  if (code == 0) return "no detail";
  char text[256];
  ERR_error_string_n(code, text, sizeof(text));
  return text;
}

// The English text is derived from the keyed reason, so the two cannot disagree; the token stays
// empty.
TimestampResult Failed(TimestampResult::Failure failure, std::string_view key,
                       std::vector<Reason> args = {}) {
  TimestampResult result;
  result.failure = failure;
  result.why = Reason::Of(key, std::move(args));
  result.problem = result.why.English();
  return result;
}

// To be called only for an answer that is not Ok: kOk falls through to a default result, which
// reads as success with an empty token.
TimestampResult FromHttp(const HttpAnswer& answer) {
  using Outcome = HttpAnswer::Outcome;
  switch (answer.outcome) {
    case Outcome::kOk:
      break;
    case Outcome::kTimedOut:
      return Failed(TimestampResult::Failure::kTimedOut, "tsa.timed-out");
    case Outcome::kHttpStatus:
      return Failed(TimestampResult::Failure::kRefused, "tsa.http-status",
                    {Reason::Value(std::to_string(answer.status))});
    case Outcome::kTooLarge:
    case Outcome::kTls:
      return Failed(TimestampResult::Failure::kInvalid, "tsa.unusable",
                    {Reason::Value(answer.problem)});
    // Any outcome not named above counts as the TSA not having been reached.
    default:
      return Failed(TimestampResult::Failure::kUnreachable, "tsa.unreachable",
                    {Reason::Value(answer.problem)});
  }
  return {};
}

}  // namespace

TimestampResult RequestTimestamp(const std::string& url, std::span<const unsigned char> sha256,
                                 const HttpLimits& limits) {
  constexpr auto kInvalid = TimestampResult::Failure::kInvalid;
  // The request: SHA-256 imprint, a random nonce, the TSA's certificate asked for.
  Owned<TS_REQ, TS_REQ_free> request(TS_REQ_new());
  // The TS setters below copy what they are given, so the imprint and the algorithm stay owned
  // here and are freed on every path.
  Owned<TS_MSG_IMPRINT, TS_MSG_IMPRINT_free> imprint(TS_MSG_IMPRINT_new());
  Owned<X509_ALGOR, X509_ALGOR_free> algorithm(X509_ALGOR_new());
  unsigned char nonce_bytes[kNonceBytes];
  Owned<BIGNUM, BN_free> nonce_number(nullptr);
  Owned<ASN1_INTEGER, ASN1_INTEGER_free> nonce(nullptr);
  // The chain stops at its first failure, so null objects are never used and the digest's length
  // is known to be 32 before its bytes are read.
  bool made = request && imprint && algorithm && sha256.size() == 32 &&
              X509_ALGOR_set0(algorithm.get(), OBJ_nid2obj(NID_sha256), V_ASN1_NULL, nullptr) &&
              TS_MSG_IMPRINT_set_algo(imprint.get(), algorithm.get()) == 1 &&
              TS_MSG_IMPRINT_set_msg(imprint.get(), const_cast<unsigned char*>(sha256.data()),
                                     static_cast<int>(sha256.size())) == 1 &&
              TS_REQ_set_version(request.get(), 1) == 1 &&
              TS_REQ_set_msg_imprint(request.get(), imprint.get()) == 1 &&
              RAND_bytes(nonce_bytes, kNonceBytes) == 1;
  if (made) {
    // The bytes are read as one big-endian number, so leading zeros vanish: 00 00 00 00 00 00 01
    // 02 becomes the integer 258.
    nonce_number.reset(BN_bin2bn(nonce_bytes, kNonceBytes, nullptr));
    nonce.reset(nonce_number ? BN_to_ASN1_INTEGER(nonce_number.get(), nullptr) : nullptr);
    made = nonce && TS_REQ_set_nonce(request.get(), nonce.get()) == 1 &&
           TS_REQ_set_cert_req(request.get(), 1) == 1;
  }
  // A null pointer makes i2d_TS_REQ allocate the buffer, which is then ours to release with
  // OPENSSL_free.
  unsigned char* query = nullptr;
  const int query_size = made ? i2d_TS_REQ(request.get(), &query) : -1;
  if (query_size <= 0) return Failed(kInvalid, "tsa.request", {Reason::Value(OpenSslProblem())});
  const HttpAnswer answer =
      HttpPost(url, "application/timestamp-query",
               std::span<const unsigned char>(query, static_cast<std::size_t>(query_size)), limits);
  OPENSSL_free(query);
  if (!answer.Ok()) return FromHttp(answer);

  // The answer, read as a whole.
  const unsigned char* p = answer.body.data();
  Owned<TS_RESP, TS_RESP_free> response(
      d2i_TS_RESP(nullptr, &p, static_cast<long>(answer.body.size())));
  // d2i_TS_RESP moves p past what it consumed, so a p short of the end means trailing bytes, and
  // the answer is rejected.
  if (!response || p != answer.body.data() + answer.body.size()) {
    ERR_clear_error();
    return Failed(kInvalid, "tsa.not-response");
  }
  const ASN1_INTEGER* status = TS_STATUS_INFO_get0_status(TS_RESP_get_status_info(response.get()));
  // 0 is granted and 1 granted with modifications; a missing status becomes -1 and is refused like
  // a 2, a rejection.
  const long granted = status != nullptr ? ASN1_INTEGER_get(status) : -1;
  if (granted != 0 && granted != 1) {
    return Failed(TimestampResult::Failure::kRefused, "tsa.refused",
                  {Reason::Value(std::to_string(granted))});
  }
  // Both pointers are borrowed: the token belongs to response and the signer to the token, so
  // neither is freed here and response must outlive them.
  PKCS7* token = TS_RESP_get_token(response.get());
  X509* signer = token != nullptr ? TimestampSigner(token) : nullptr;
  if (signer == nullptr) return Failed(kInvalid, "tsa.no-signer");
  if (!HasTimeStampingUsage(signer)) return Failed(kInvalid, "tsa.no-usage");

  // Our imprint and nonce, a granted status, and the token's signature by the
  // certificate it carries (valid now, for time-stamping): its trust is the
  // verifier's to judge.
  // What the request asked for (imprint, nonce, version) becomes what the
  // answer must show.
  Owned<TS_VERIFY_CTX, TS_VERIFY_CTX_free> verify(TS_REQ_to_TS_VERIFY_CTX(request.get(), nullptr));
  // A raw pointer, because ownership passes to verify further down; until then a failure has to
  // free it here. The partial-chain flag lets the signer's certificate end the chain itself,
  // though it is usually not a self-signed root.
  X509_STORE* store = X509_STORE_new();
  const bool set_up = verify && store && X509_STORE_add_cert(store, signer) == 1 &&
                      X509_STORE_set_flags(store, X509_V_FLAG_PARTIAL_CHAIN) == 1;
  if (!set_up) {
    X509_STORE_free(store);
    return Failed(kInvalid, "tsa.cannot-check", {Reason::Value(OpenSslProblem())});
  }
  TS_VERIFY_CTX_set_store(verify.get(), store);
  // A context made from a request leaves the signature check off; without TS_VFY_SIGNATURE the
  // store would go unused.
  TS_VERIFY_CTX_add_flags(verify.get(), TS_VFY_SIGNATURE | TS_VFY_IMPRINT | TS_VFY_NONCE);
  if (TS_RESP_verify_response(verify.get(), response.get()) != 1)
    return Failed(kInvalid, "tsa.not-checking", {Reason::Value(OpenSslProblem())});

  // Only the token is encoded again, without the response's status wrapper around it.
  unsigned char* der = nullptr;
  const int size = i2d_PKCS7(token, &der);
  if (size <= 0) return Failed(kInvalid, "tsa.encode");
  TimestampResult result;
  result.token.assign(der, der + size);
  OPENSSL_free(der);
  return result;
}

std::function<std::optional<std::vector<unsigned char>>(std::span<const unsigned char>, Reason&)>
TimestamperAt(std::string url) {
  // The URL is moved into the closure, so the returned function does not depend on the caller's
  // string. It runs with the default HttpLimits and writes problem only on failure.
  return [url = std::move(url)](std::span<const unsigned char> sha256,
                                Reason& problem) -> std::optional<std::vector<unsigned char>> {
    TimestampResult result = RequestTimestamp(url, sha256);
    if (!result.Ok()) {
      problem = result.why;
      return std::nullopt;
    }
    return std::move(result.token);
  };
}

}  // namespace fm
