// The HTTP seam through libcurl: one easy handle per request, http and https
// only, no redirects, the peer's certificate and name always verified, and
// libcurl's own reading of the proxy variables of the environment.
#include "platform/HttpPost.h"

#include <curl/curl.h>

#include <memory>

namespace fm {
namespace {

// Performs one blocking HTTP request and turns whatever comes of it into a single HttpAnswer.
// HttpPost and HttpGet both go through Exchange, which sets up the handle, runs the transfer and
// then sorts the result. While the transfer runs, libcurl passes the body piece by piece to Write,
// which appends it to the answer through a Received on Exchange's stack. A failed transfer is
// reported through outcome and problem, and the body is kept only for status 200.
struct CurlDeleter {
  void operator()(CURL* curl) const { curl_easy_cleanup(curl); }
};
struct HeaderDeleter {
  void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};

// Carries state between Exchange and Write; too_large tells Write's own stop at the limit from
// other write errors.
struct Received {
  HttpAnswer* answer;
  std::size_t max;
  bool too_large = false;
};

// The limit is tested before the piece is added, so the body never grows past max. With max 10 and
// 8 bytes held, a piece of 2 is taken, a piece of 3 ends the transfer.
std::size_t Write(char* data, std::size_t size, std::size_t count, void* user) {
  auto* received = static_cast<Received*>(user);
  const std::size_t n = size * count;
  if (received->answer->body.size() + n > received->max) {
    received->too_large = true;
    return 0;  // ends the transfer with CURLE_WRITE_ERROR
  }
  received->answer->body.insert(received->answer->body.end(), data, data + n);
  return n;
}

HttpAnswer::Outcome OutcomeOf(CURLcode code) {
  switch (code) {
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_CONNECT:
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_GOT_NOTHING:
      return HttpAnswer::Outcome::kUnreachable;
    case CURLE_OPERATION_TIMEDOUT:
      return HttpAnswer::Outcome::kTimedOut;
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS:
      return HttpAnswer::Outcome::kTls;
    case CURLE_UNSUPPORTED_PROTOCOL:
    case CURLE_URL_MALFORMAT:
      return HttpAnswer::Outcome::kBadUrl;
    default:
      return HttpAnswer::Outcome::kFailed;
  }
}

// One request: a POST of body as content_type, or a GET (post false).
HttpAnswer Exchange(const std::string& url, bool post, const std::string& content_type,
                    std::span<const unsigned char> body, const HttpLimits& limits) {
  HttpAnswer answer;
  if (!IsHttpUrl(url)) {
    answer.outcome = HttpAnswer::Outcome::kBadUrl;
    answer.problem = "not an http:// or https:// URL";
    return answer;
  }
  std::unique_ptr<CURL, CurlDeleter> curl(curl_easy_init());
  const std::string header = "Content-Type: " + content_type;
  // libcurl does not copy the list, so it has to live until the transfer is over. For a GET it is
  // built but never attached.
  std::unique_ptr<curl_slist, HeaderDeleter> headers(curl_slist_append(nullptr, header.c_str()));
  if (!curl || !headers) {
    answer.problem = "the HTTP client cannot be set up";
    return answer;
  }
  Received received{&answer, limits.max_answer};
  char error[CURL_ERROR_SIZE] = {};
  CURL* c = curl.get();
  // The chain stops at the first option refused, and the request is then not sent, so none goes
  // out without its limits or certificate checks. CURLOPT_TIMEOUT covers the whole transfer,
  // connecting included, hence the sum: 10 and 20 seconds give 30 in all.
  bool set = curl_easy_setopt(c, CURLOPT_URL, url.c_str()) == CURLE_OK &&
             curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https") == CURLE_OK &&
             curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 0L) == CURLE_OK &&
             curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L) == CURLE_OK &&
             curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L) == CURLE_OK &&
             curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L) == CURLE_OK &&
             curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT,
                              static_cast<long>(limits.connect_seconds)) == CURLE_OK &&
             curl_easy_setopt(c, CURLOPT_TIMEOUT,
                              static_cast<long>(limits.connect_seconds + limits.answer_seconds)) ==
                 CURLE_OK &&
             curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, Write) == CURLE_OK &&
             curl_easy_setopt(c, CURLOPT_WRITEDATA, &received) == CURLE_OK &&
             curl_easy_setopt(c, CURLOPT_ERRORBUFFER, error) == CURLE_OK;
  if (post) {
    // libcurl reads the body from the caller's memory without copying it. The explicit size lets
    // it contain zero bytes.
    set = set && curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers.get()) == CURLE_OK &&
          curl_easy_setopt(c, CURLOPT_POST, 1L) == CURLE_OK &&
          curl_easy_setopt(c, CURLOPT_POSTFIELDS, body.data()) == CURLE_OK &&
          curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size())) ==
              CURLE_OK;
  } else {
    set = set && curl_easy_setopt(c, CURLOPT_HTTPGET, 1L) == CURLE_OK;
  }
  if (!set) {
    answer.problem = "the HTTP client cannot be set up";
    return answer;
  }
  const CURLcode code = curl_easy_perform(c);
  long status = 0;
  curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
  // Filled in before the failure checks, so a failed transfer also reports its status, or 0 if no
  // response arrived.
  answer.status = static_cast<int>(status);
  // Must come before the test of code: Write's stop also yields CURLE_WRITE_ERROR, which OutcomeOf
  // would turn into kFailed.
  if (received.too_large) {
    answer.outcome = HttpAnswer::Outcome::kTooLarge;
    answer.problem = "the answer is longer than " + std::to_string(limits.max_answer) + " bytes";
    answer.body.clear();
    return answer;
  }
  if (code != CURLE_OK) {
    answer.outcome = OutcomeOf(code);
    // The buffer starts out empty, so an empty one means libcurl left no detail and its general
    // text for the code is used.
    answer.problem = error[0] != '\0' ? error : curl_easy_strerror(code);
    answer.body.clear();
    return answer;
  }
  char* type = nullptr;
  // The string belongs to the handle and is null when the server sent no Content-Type.
  if (curl_easy_getinfo(c, CURLINFO_CONTENT_TYPE, &type) == CURLE_OK && type != nullptr)
    answer.content_type = type;
  // Redirects are not followed, so a 302 ends here, as does a 204; status and content_type stay
  // set.
  if (status != 200) {
    answer.outcome = HttpAnswer::Outcome::kHttpStatus;
    answer.problem = "the server answered with HTTP status " + std::to_string(status);
    answer.body.clear();
    return answer;
  }
  answer.outcome = HttpAnswer::Outcome::kOk;
  return answer;
}

}  // namespace

HttpAnswer HttpPost(const std::string& url, const std::string& content_type,
                    std::span<const unsigned char> body, const HttpLimits& limits) {
  return Exchange(url, true, content_type, body, limits);
}

HttpAnswer HttpGet(const std::string& url, const HttpLimits& limits) {
  return Exchange(url, false, {}, {}, limits);
}

}  // namespace fm
