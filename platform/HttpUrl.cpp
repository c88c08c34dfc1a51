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

}  // namespace fm
