// A small stand-in for a serialized report: a PDF header, an information
// dictionary holding the seal placeholder, then binary stream bytes with zeros,
// and the cross-reference table and trailer every PDF ends with. The trailer
// names the information dictionary only when asked, as a report's does: then
// a validated file shows its number and date.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "seal/Seal.h"

namespace fm::test {

inline std::vector<unsigned char> MakeUnsealedDocument(
    const std::string& information = "/Title (ab1c-07)", bool linked_information = false) {
  std::string text =
      "%PDF-1.3\n%\xB7\xBE\xAD\xAA\n1 0 obj\n<<\n/Type /Catalog\n/Pages 2 0 R\n>>\nendobj\n"
      "3 0 obj\n<<\n/Producer (Frostmark-MU v.1.0.129)\n" +
      seal_placeholder() + "\n" + information +
      "\n>>\nendobj\n4 0 obj\n<<\n/Length 16\n/Filter /FlateDecode\n>>\nstream\n";
  std::vector<unsigned char> bytes(text.begin(), text.end());
  for (int i = 0; i < 300; ++i) bytes.push_back(static_cast<unsigned char>((i * 37) % 256));
  const std::string body(bytes.begin(), bytes.end());
  std::string tail = "\nendstream\nendobj\nxref\n0 5\n0000000000 65535 f\r\n";
  for (const char* object : {"1 0 obj", "", "3 0 obj", "4 0 obj"}) {
    char row[24];
    const std::size_t at = *object != '\0' ? body.find(object) : 0;
    std::snprintf(row, sizeof row, "%010zu 00000 %c\r\n", at, *object != '\0' ? 'n' : 'f');
    tail += row;
  }
  tail += std::string("trailer\n<< /Size 5 /Root 1 0 R") +
          (linked_information ? " /Info 3 0 R" : "") + " >>\nstartxref\n" +
          std::to_string(bytes.size() + 18) + "\n%%EOF\n";
  bytes.insert(bytes.end(), tail.begin(), tail.end());
  return bytes;
}

inline std::vector<unsigned char> MakeSealedDocument(
    const std::string& information = "/Title (ab1c-07)", bool linked_information = false) {
  auto bytes = MakeUnsealedDocument(information, linked_information);
  SealReport(bytes.data(), bytes.size());
  return bytes;
}

}  // namespace fm::test
