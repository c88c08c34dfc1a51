// Parsing and encoding DER for the tests' changes to signatures.
#include "DerTree.h"

#include <stdexcept>

namespace fm::test {
namespace {

DerTree Parse(std::span<const unsigned char> der, std::size_t& used) {
  if (der.size() < 2) throw std::runtime_error("DER too short");
  DerTree tree;
  tree.tag = der[0];
  std::size_t at = 2;
  std::size_t length = der[1];
  if (length & 0x80) {
    const std::size_t digits = length & 0x7F;
    if (digits == 0 || digits > 4 || der.size() < 2 + digits)
      throw std::runtime_error("DER length");
    length = 0;
    for (std::size_t k = 0; k < digits; ++k) length = length << 8 | der[at++];
  }
  if (der.size() - at < length) throw std::runtime_error("DER contents");
  const auto contents = der.subspan(at, length);
  if (tree.Constructed()) {
    for (std::size_t i = 0; i < contents.size();) {
      std::size_t n = 0;
      tree.children.push_back(Parse(contents.subspan(i), n));
      i += n;
    }
  } else {
    tree.content.assign(contents.begin(), contents.end());
  }
  used = at + length;
  return tree;
}

}  // namespace

std::vector<unsigned char> DerTree::Encode() const {
  std::vector<unsigned char> body;
  if (Constructed()) {
    for (const DerTree& child : children) {
      const auto encoded = child.Encode();
      body.insert(body.end(), encoded.begin(), encoded.end());
    }
  } else {
    body = content;
  }
  std::vector<unsigned char> out = {tag};
  if (body.size() < 0x80 && padded_length == 0) {
    out.push_back(static_cast<unsigned char>(body.size()));
  } else {
    std::vector<unsigned char> digits;
    for (std::size_t n = body.size(); n > 0; n >>= 8)
      digits.insert(digits.begin(), static_cast<unsigned char>(n & 0xFF));
    // A short length in the long form is padded by its form alone.
    const int zeros = body.size() < 0x80 ? padded_length - 1 : padded_length;
    if (digits.empty()) digits.push_back(0);
    digits.insert(digits.begin(), static_cast<std::size_t>(zeros), 0);
    out.push_back(static_cast<unsigned char>(0x80 | digits.size()));
    out.insert(out.end(), digits.begin(), digits.end());
  }
  out.insert(out.end(), body.begin(), body.end());
  return out;
}

DerTree ParseDer(std::span<const unsigned char> der) {
  std::size_t used = 0;
  return Parse(der, used);
}

DerTree DerLeaf(unsigned char tag, std::vector<unsigned char> content) {
  DerTree leaf;
  leaf.tag = tag;
  leaf.content = std::move(content);
  return leaf;
}

DerTree DerNode(unsigned char tag, std::vector<DerTree> children) {
  DerTree node;
  node.tag = tag;
  node.children = std::move(children);
  return node;
}

}  // namespace fm::test
