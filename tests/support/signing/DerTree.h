// DER taken apart into a tree that tests change and encode again: the shapes
// a forger or a careless signer gives a signature, made from a genuine one.
#pragma once

#include <cstddef>
#include <span>
#include <vector>

namespace fm::test {

struct DerTree {
  unsigned char tag = 0;
  std::vector<unsigned char> content;  // of a primitive element
  std::vector<DerTree> children;       // of a constructed one
  // How much longer than DER allows the length is written: the long form for
  // a short length (1), then zero bytes before its digits.
  int padded_length = 0;

  bool Constructed() const { return (tag & 0x20) != 0; }
  DerTree& operator[](std::size_t i) { return children.at(i); }
  // The encoding, with the shortest lengths but where padded_length says.
  std::vector<unsigned char> Encode() const;
};

// The tree of one DER element (low tag numbers only; trailing bytes ignored).
// Throws std::runtime_error when der is not one.
DerTree ParseDer(std::span<const unsigned char> der);

// A primitive element, and a constructed one.
DerTree DerLeaf(unsigned char tag, std::vector<unsigned char> content);
DerTree DerNode(unsigned char tag, std::vector<DerTree> children);

}  // namespace fm::test
