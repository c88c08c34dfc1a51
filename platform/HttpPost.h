// One HTTP request of our own: a POST of a few bytes with their content type,
// or a GET, answered by a few bytes, within time limits, through the proxy the
// platform names. A time-stamping authority is asked this way, and a
// certificate's revocation list fetched. The result says what
// went wrong in terms a caller can act on (a server that cannot be reached is
// not a server that refused), never as an exception.
// Seam: backends in platform/linux/HttpPost.cpp (libcurl), platform/win32/HttpPost.cpp (WinHTTP).
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <vector>

namespace fm {

struct HttpLimits {
  int connect_seconds = 10;             // to reach the server
  int answer_seconds = 30;              // for the whole exchange once connected
  std::size_t max_answer = 256 * 1024;  // bytes of answer taken at most
};

struct HttpAnswer {
  enum class Outcome {
    kOk,           // status 200, body holds the answer
    kBadUrl,       // not an http:// or https:// URL the backend can use
    kUnreachable,  // name not found, connection refused, no route, proxy unreachable
    kTimedOut,     // a limit of HttpLimits passed
    kTls,          // an https server whose certificate or handshake does not check
    kHttpStatus,   // the server answered with a status other than 200 (status)
    kTooLarge,     // the answer is longer than max_answer
    kFailed,       // anything else the backend reports (problem says what)
  };
  Outcome outcome = Outcome::kFailed;
  int status = 0;                   // the HTTP status, when there was an answer
  std::string content_type;         // of the answer, as the server named it
  std::vector<unsigned char> body;  // kOk: the answer's bytes
  std::string problem;              // not kOk: for people, in English

  bool Ok() const { return outcome == Outcome::kOk; }
};

// Whether url is http:// or https:// with a host: the only URLs HttpPost takes.
bool IsHttpUrl(const std::string& url);

// The host of an http:// or https:// URL as people name the server: without
// the scheme, any user name and password, the port and the path
// ("tsa.example.com", "[::1]"); empty for a URL IsHttpUrl refuses.
std::string HttpUrlHost(const std::string& url);

// POSTs body as content_type to url (http or https only; redirects are not
// followed; an https server's certificate is always verified against the
// system's authorities). The proxy: on Linux the environment's (http_proxy,
// https_proxy, no_proxy), on Windows the system's.
HttpAnswer HttpPost(const std::string& url, const std::string& content_type,
                    std::span<const unsigned char> body, const HttpLimits& limits = {});

// GETs url under the same rules as HttpPost (a revocation list a
// certificate's distribution point names).
HttpAnswer HttpGet(const std::string& url, const HttpLimits& limits = {});

}  // namespace fm
