// A small stand-in for a serialized report: a PDF header, an information
// dictionary holding the seal placeholder, then binary stream bytes with zeros.
#pragma once

#include <string>
#include <vector>

#include "seal/Seal.h"

namespace fm::test {

inline std::vector<unsigned char> MakeUnsealedDocument() {
  std::string text =
      "%PDF-1.3\n%\xB7\xBE\xAD\xAA\n1 0 obj\n<<\n/Type /Catalog\n/Pages 2 0 R\n>>\nendobj\n"
      "3 0 obj\n<<\n/Producer (Frostmark-MU v.1.0.129)\n" +
      seal_placeholder() +
      "\n/Title (ab1c-07)\n>>\nendobj\n4 0 obj\n<<\n/Length 16\n/Filter /FlateDecode\n>>\nstream\n";
  std::vector<unsigned char> bytes(text.begin(), text.end());
  for (int i = 0; i < 300; ++i) bytes.push_back(static_cast<unsigned char>((i * 37) % 256));
  const std::string tail = "\nendstream\nendobj\n%%EOF\n";
  bytes.insert(bytes.end(), tail.begin(), tail.end());
  return bytes;
}

inline std::vector<unsigned char> MakeSealedDocument() {
  auto bytes = MakeUnsealedDocument();
  SealReport(bytes.data(), bytes.size());
  return bytes;
}

}  // namespace fm::test
