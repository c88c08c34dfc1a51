// The URLs the HTTP seam takes, the same on every platform.
#include <string_view>

#include "platform/HttpPost.h"

namespace fm {

bool IsHttpUrl(const std::string& url) {
  std::string_view rest(url);
  if (rest.starts_with("http://"))
    rest.remove_prefix(7);
  else if (rest.starts_with("https://"))
    rest.remove_prefix(8);
  else
    return false;
  // Printable ASCII only: no blanks or controls a backend or a log could read
  // otherwise, and a host before any path.
  for (const char c : url) {
    if (c <= ' ' || c > '~') return false;
  }
  const std::size_t host_end = rest.find_first_of("/?#");
  return host_end != 0 && !rest.empty() && rest.front() != ':';
}

std::string HttpUrlHost(const std::string& url) {
  if (!IsHttpUrl(url)) return {};
  std::string_view rest(url);
  rest.remove_prefix(rest.find("://") + 3);
  std::string_view authority = rest.substr(0, rest.find_first_of("/?#"));
  if (const std::size_t at = authority.rfind('@'); at != std::string_view::npos)
    authority.remove_prefix(at + 1);
  if (authority.starts_with('[')) return std::string(authority.substr(0, authority.find(']') + 1));
  return std::string(authority.substr(0, authority.find(':')));
}

}  // namespace fm
