// The HTTP seam through WinHTTP, Windows' own HTTP stack: the system's proxy
// (automatic, as Windows' settings name it), its certificate checks left on,
// no redirects, time limits on resolving, connecting, sending and receiving.
#include "platform/HttpPost.h"

#include <windows.h>
#include <winhttp.h>

#include <memory>

#include "platform/TextConversion.h"

namespace fm {
namespace {

// Carries out one blocking HTTP exchange per call and reports how it went in an HttpAnswer. The
// POST and GET entry points both run Exchange, which splits the URL, opens session, connection and
// request in that order, sends, then reads status, content type and body. A WinHTTP call that
// fails ends the exchange through FromError, except the content type query, whose failure is
// tolerated. Nothing is kept between calls: the three handles are local and close in reverse
// order, each child before its parent.
struct InternetDeleter {
  void operator()(void* handle) const { WinHttpCloseHandle(handle); }
};
using Internet = std::unique_ptr<void, InternetDeleter>;

// Status, content type and body keep their defaults, so a caller that already knows the status has
// to put it back.
HttpAnswer Failed(HttpAnswer::Outcome outcome, const std::string& what) {
  HttpAnswer answer;
  answer.outcome = outcome;
  answer.problem = what;
  return answer;
}

HttpAnswer FromError(const char* step) {
  // Read before any string is built, since later calls may overwrite the thread's last error.
  // Callers return this function's result directly, so it also runs before their handles close.
  const DWORD error = GetLastError();
  const std::string what =
      std::string(step) + " failed (WinHTTP error " + std::to_string(error) + ")";
  // Sorts the code into an outcome: error 12005 (invalid URL) while reading the URL gives kBadUrl
  // with "reading the URL failed (WinHTTP error 12005)". Only the timeout drops step and code from
  // its text.
  switch (error) {
    case ERROR_WINHTTP_TIMEOUT:
      return Failed(HttpAnswer::Outcome::kTimedOut, "the server did not answer in time");
    case ERROR_WINHTTP_NAME_NOT_RESOLVED:
    case ERROR_WINHTTP_CANNOT_CONNECT:
    case ERROR_WINHTTP_CONNECTION_ERROR:
      return Failed(HttpAnswer::Outcome::kUnreachable, what);
    case ERROR_WINHTTP_SECURE_FAILURE:
    case ERROR_WINHTTP_SECURE_CERT_DATE_INVALID:
    case ERROR_WINHTTP_SECURE_CERT_CN_INVALID:
    case ERROR_WINHTTP_SECURE_INVALID_CA:
    case ERROR_WINHTTP_SECURE_CERT_REV_FAILED:
    case ERROR_WINHTTP_SECURE_CHANNEL_ERROR:
    case ERROR_WINHTTP_SECURE_INVALID_CERT:
    case ERROR_WINHTTP_SECURE_CERT_REVOKED:
      return Failed(HttpAnswer::Outcome::kTls, what + ": the server's certificate does not check");
    case ERROR_WINHTTP_INVALID_URL:
    case ERROR_WINHTTP_UNRECOGNIZED_SCHEME:
      return Failed(HttpAnswer::Outcome::kBadUrl, what);
    default:
      return Failed(HttpAnswer::Outcome::kFailed, what);
  }
}

// Systems before Windows 8.1 refuse the automatic proxy access type: there
// the proxy the system's settings (netsh winhttp) name.
HINTERNET OpenSession() {
  if (HINTERNET session = WinHttpOpen(L"frostmark", WINHTTP_ACCESS_TYPE_AUTOMATIC_PROXY,
                                      WINHTTP_NO_PROXY_NAME, WINHTTP_NO_PROXY_BYPASS, 0))
    return session;
  // If this fails too, the caller gets null and the last error is that of this second attempt.
  return WinHttpOpen(L"frostmark", WINHTTP_ACCESS_TYPE_DEFAULT_PROXY, WINHTTP_NO_PROXY_NAME,
                     WINHTTP_NO_PROXY_BYPASS, 0);
}

// One request: a POST of body as content_type, or a GET (post false).
HttpAnswer Exchange(const std::string& url, bool post, const std::string& content_type,
                    std::span<const unsigned char> body, const HttpLimits& limits) {
  if (!IsHttpUrl(url))
    return Failed(HttpAnswer::Outcome::kBadUrl, "not an http:// or https:// URL");
  const std::wstring wide_url = Utf8ToWide(url);
  URL_COMPONENTS parts{};
  parts.dwStructSize = sizeof(parts);
  // A length of -1 with a null pointer asks for a pointer into wide_url instead of a copy. Such
  // parts are not null-terminated, so they are read by length, and wide_url must outlive them.
  parts.dwHostNameLength = static_cast<DWORD>(-1);
  parts.dwUrlPathLength = static_cast<DWORD>(-1);
  parts.dwExtraInfoLength = static_cast<DWORD>(-1);
  if (!WinHttpCrackUrl(wide_url.c_str(), 0, 0, &parts)) return FromError("reading the URL");
  const std::wstring host(parts.lpszHostName, parts.dwHostNameLength);
  std::wstring path(parts.lpszUrlPath, parts.dwUrlPathLength);
  // The query is split off from the path and must be rejoined: "/a" and "?b=1" become "/a?b=1".
  path.append(parts.lpszExtraInfo, parts.dwExtraInfoLength);
  if (path.empty()) path = L"/";
  const bool secure = parts.nScheme == INTERNET_SCHEME_HTTPS;

  Internet session(OpenSession());
  if (!session) return FromError("opening WinHTTP");
  // WinHTTP takes milliseconds: 5 seconds become 5000. The connect limit covers resolving and
  // connecting, the answer limit sending and receiving; each bounds its own step, not the whole
  // exchange.
  const int connect_ms = limits.connect_seconds * 1000;
  const int answer_ms = limits.answer_seconds * 1000;
  if (!WinHttpSetTimeouts(session.get(), connect_ms, connect_ms, answer_ms, answer_ms))
    return FromError("setting the time limits");
  // No network traffic yet: an unreachable host shows up only when the request is sent.
  Internet connection(WinHttpConnect(session.get(), host.c_str(), parts.nPort, 0));
  if (!connection) return FromError("connecting");
  Internet request(WinHttpOpenRequest(connection.get(), post ? L"POST" : L"GET", path.c_str(),
                                      nullptr, WINHTTP_NO_REFERER, WINHTTP_DEFAULT_ACCEPT_TYPES,
                                      secure ? WINHTTP_FLAG_SECURE : 0));
  if (!request) return FromError("opening the request");
  // A 3xx answer therefore comes back as it is and ends as kHttpStatus below.
  DWORD no_redirects = WINHTTP_DISABLE_REDIRECTS;
  if (!WinHttpSetOption(request.get(), WINHTTP_OPTION_DISABLE_FEATURE, &no_redirects,
                        sizeof(no_redirects)))
    return FromError("refusing redirects");
  const std::wstring header = post ? L"Content-Type: " + Utf8ToWide(content_type) : L"";
  // WinHTTP's parameter is not const, though it only reads the body. Both lengths are the full
  // size, so the whole body goes out in this call.
  if (!WinHttpSendRequest(request.get(), post ? header.c_str() : WINHTTP_NO_ADDITIONAL_HEADERS,
                          static_cast<DWORD>(header.size()),
                          post ? const_cast<unsigned char*>(body.data()) : WINHTTP_NO_REQUEST_DATA,
                          static_cast<DWORD>(body.size()), static_cast<DWORD>(body.size()), 0))
    return FromError("sending the request");
  if (!WinHttpReceiveResponse(request.get(), nullptr)) return FromError("receiving the answer");

  HttpAnswer answer;
  DWORD status = 0;
  DWORD size = sizeof(status);
  // The number flag makes WinHTTP store a DWORD in status instead of text.
  if (!WinHttpQueryHeaders(request.get(), WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER,
                           WINHTTP_HEADER_NAME_BY_INDEX, &status, &size, WINHTTP_NO_HEADER_INDEX))
    return FromError("reading the answer's status");
  answer.status = static_cast<int>(status);
  wchar_t type[256];
  DWORD type_size = sizeof(type);
  // Optional: a missing header, or one too long for the buffer, leaves content_type empty. The
  // size comes back in bytes without the terminator, so "application/pdf" gives 30, halved to 15
  // characters.
  if (WinHttpQueryHeaders(request.get(), WINHTTP_QUERY_CONTENT_TYPE, WINHTTP_HEADER_NAME_BY_INDEX,
                          type, &type_size, WINHTTP_NO_HEADER_INDEX))
    answer.content_type = WideToUtf8(std::wstring_view(type, type_size / sizeof(wchar_t)));
  // Other 2xx codes count as failures too. The body is left unread, but status and content type
  // stay filled in.
  if (status != 200) {
    answer.outcome = HttpAnswer::Outcome::kHttpStatus;
    answer.problem = "the server answered with HTTP status " + std::to_string(status);
    return answer;
  }
  for (;;) {
    unsigned char chunk[16384];
    DWORD read = 0;
    if (!WinHttpReadData(request.get(), chunk, sizeof(chunk), &read)) {
      HttpAnswer failed = FromError("reading the answer");
      // FromError built a fresh answer, so the status is carried over; the partial body is
      // dropped.
      failed.status = answer.status;
      return failed;
    }
    if (read == 0) break;
    // Tested before appending, so the body never grows past the limit. With a limit of 20000,
    // reads of 16384 and 3616 bytes fit exactly; one more byte gives kTooLarge and an empty body.
    if (answer.body.size() + read > limits.max_answer) {
      answer.outcome = HttpAnswer::Outcome::kTooLarge;
      answer.problem = "the answer is longer than " + std::to_string(limits.max_answer) + " bytes";
      answer.body.clear();
      return answer;
    }
    answer.body.insert(answer.body.end(), chunk, chunk + read);
  }
  answer.outcome = HttpAnswer::Outcome::kOk;
  return answer;
}

}  // namespace

// The call blocks until the exchange ends, so body need only stay valid until it returns.
HttpAnswer HttpPost(const std::string& url, const std::string& content_type,
                    std::span<const unsigned char> body, const HttpLimits& limits) {
  return Exchange(url, true, content_type, body, limits);
}

HttpAnswer HttpGet(const std::string& url, const HttpLimits& limits) {
  // The empty content type and body add no header and send zero bytes.
  return Exchange(url, false, {}, {}, limits);
}

}  // namespace fm
