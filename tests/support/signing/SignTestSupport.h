// What the signing tests share: a real sealed report, a signer made once, the
// signature's pieces read the simple way, and re-sealing after a change.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "cms/CadesSignature.h"

namespace fm::test {

// A report of the default configuration as the report job seals it.
std::vector<unsigned char> MakeSealedReport();

// An ECDSA P-256 key with a self-signed certificate, made on first use.
const SigningKey& TestSigner();

// The DER in the last /Contents (without its zero padding) and the bytes the
// last /ByteRange names, read without the program's own reader.
struct SignedParts {
  std::vector<unsigned char> der;
  std::string content;
};
SignedParts ExtractSignature(const std::vector<unsigned char>& bytes);

// What a forger who knows the seal's algorithm does after a change: puts the
// placeholder back and seals again.
void Reseal(std::vector<unsigned char>& bytes);

// A signed report with one byte of its page changed (a digit of the media
// box), re-sealed: the seal holds, the signature does not.
std::vector<unsigned char> ForgeAndReseal(std::vector<unsigned char> bytes);

// After a change that moved objects, the last cross-reference table and
// startxref point at where each object of that section now begins.
void FixOffsets(std::string& text);

// Fills in the /ByteRange of the first signature dictionary at or after sig
// (with room to the end of its line) so that it covers the whole of text but
// its /Contents; where those contents begin and end.
std::pair<std::size_t, std::size_t> CoverAllBut(std::string& text, std::size_t sig);

// Signs text whose last signature dictionary has its /ByteRange (with room to
// the end of its line) and its /Contents placeholder: fills in the ranges of
// the whole file but the contents, and the TestSigner's signature.
void SignPrepared(std::string& text);

// Appends four bytes to a sealed file after a change so that the seal's CRC is
// again the one its seal states: the seal holds, whatever was changed.
void KeepSeal(std::vector<unsigned char>& bytes, std::uint32_t crc);

// The same with the four bytes at offset at (which the change left free,
// inside a stream's data) instead of four bytes appended.
void KeepSealAt(std::vector<unsigned char>& bytes, std::uint32_t crc, std::size_t at);

// Appends to a signed report a long-term update that holds only a DSS (B-LT:
// one certificate stream, four bytes of which keep the seal); with
// page_entry ("/MediaBox [ 0 0 595 420 ]"), the first page is rewritten with
// that entry in place of its own too, as a forger would hide a change.
std::vector<unsigned char> AppendDssUpdate(const std::vector<unsigned char>& report,
                                           const std::string& page_entry = "");

std::string Text(const std::vector<unsigned char>& bytes);
std::vector<unsigned char> Bytes(const std::string& text);

// A real sealed report and the same signed by TestSigner at 2026-12-11
// 14:40:00 UTC, made once for a whole test suite.
class SignedReportSuite : public ::testing::Test {
 protected:
  static void SetUpTestSuite();
  static void TearDownTestSuite();
  static std::vector<unsigned char>* sealed_;
  static std::vector<unsigned char>* signed_;
};

}  // namespace fm::test
