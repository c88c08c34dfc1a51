// Objects and cross-reference rows of an incremental update.
#include "signature/UpdateBytes.h"

#include <cstdio>
#include <string>

namespace fm {

// Notes where each object begins, then lists those offsets in number order, one subsection per
// object, in rows of exactly 20 bytes, as a classic cross-reference table requires.
void UpdateBytes::BeginObject(std::uint64_t number) {
  offsets_[number] = out_.size();
  Append(std::to_string(number) + " 0 obj\n");
}

std::size_t UpdateBytes::AppendCrossReference() {
  const std::size_t at = out_.size();
  Append("xref\n0 1\n0000000000 65535 f\r\n");
  char line[32];
  for (const auto& [number, offset] : offsets_) {
    std::snprintf(line, sizeof line, "%010zu 00000 n\r\n", offset);
    Append(std::to_string(number) + " 1\n" + line);
  }
  return at;
}

}  // namespace fm
