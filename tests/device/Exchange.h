// One command's exchange with an indicator as the device tests compare it: the
// command byte and how many payload bytes went out and came back.
#pragma once

#include <cstdint>
#include <ostream>

namespace fm::test {

struct Exchange {
  std::uint8_t command;
  unsigned sent;
  unsigned received;
  bool operator==(const Exchange&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const Exchange& e) {
  return out << "{0x" << std::hex << int{e.command} << std::dec << ", " << e.sent << "+"
             << e.received << "}";
}

}  // namespace fm::test
