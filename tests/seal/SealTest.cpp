// Sealing a report in memory and validating it, whole and streamed.
#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <string>

#include "seal/Seal.h"
#include "seal/Validate.h"
#include "support/SealTestDocument.h"

namespace fm {
namespace {

using test::MakeSealedDocument;
using test::MakeUnsealedDocument;

// Builds an unsealed and a sealed form of one small report in memory and compares the sealing code
// with the validating code byte by byte. This helper finds where the placeholder or the seal
// begins, and the tests then index from that offset; it copies the bytes by range, so zero bytes
// in a binary stream do not end the search, and it returns npos when nothing is found. The sealing
// tests fix the length and place of what is written. The validating tests alter copies of a sealed
// report and expect a refusal, whether the bytes arrive whole or in pieces.
std::size_t Find(const std::vector<unsigned char>& bytes, std::string_view what) {
  const std::string text(bytes.begin(), bytes.end());
  return text.find(what);
}

TEST(Seal, PlaceholderAndHex) {
  EXPECT_EQ(HEX8(0), "00000000");
  // Seven significant digits gain a leading zero, because the seal has fixed-width fields.
  EXPECT_EQ(HEX8(0xABCDEF1), "0ABCDEF1");
  EXPECT_EQ(seal_seed_text_a().size(), 9u);
  EXPECT_EQ(seal_seed_text_b().size(), 10u);
  const std::string hex = seal_seed_hex();
  ASSERT_EQ(hex.size(), 16u);
  EXPECT_EQ(hex.find_first_not_of("0123456789ABCDEF"), std::string::npos);
  // The key, space and bracket take 11 bytes, the hex 16 and the closing bracket 1, which makes
  // the 28 of kSealLength.
  EXPECT_EQ(seal_placeholder(), "/Keywords (" + hex + ")");
  EXPECT_EQ(seal_placeholder().size(), kSealLength);
}

TEST(Seal, SealReplacesOnlyThePlaceholder) {
  const auto before = MakeUnsealedDocument();
  const auto after = MakeSealedDocument();
  ASSERT_EQ(before.size(), after.size());
  const std::size_t at = Find(before, "/Keywords");
  ASSERT_NE(at, std::string::npos);
  // The seal is computed over the bytes with the placeholder still in place, so it has to be taken
  // from the unsealed copy.
  const std::string expected = seal_text(before.data(), before.size());
  EXPECT_EQ(std::string(after.begin() + at, after.begin() + at + 28), expected);
  for (std::size_t i = 0; i < before.size(); ++i) {
    if (i < at || i >= at + 28) {
      ASSERT_EQ(before[i], after[i]) << i;
    }
  }
}

TEST(Seal, NoKeywordsBeforeTheFirstZeroLeavesTheBufferUnsealed) {
  // The zero is added as a char; inside the literal it would end the string there and drop what
  // follows.
  std::string text = std::string("%PDF-1.3\n") + '\0' + seal_placeholder();
  std::vector<unsigned char> bytes(text.begin(), text.end());
  const auto copy = bytes;
  SealReport(bytes.data(), bytes.size());
  EXPECT_EQ(bytes, copy);
  EXPECT_FALSE(ValidateReportBytes(bytes.data(), bytes.size()));

  // A key too close to the end is never written past the buffer.
  std::string near_end = "%PDF /Keywords (0123";
  // The key starts at offset 5 of 20 bytes, so 15 remain where a seal needs 28.
  std::vector<unsigned char> tail(near_end.begin(), near_end.end());
  SealReport(tail.data(), tail.size());
  EXPECT_EQ(std::string(tail.begin(), tail.end()), near_end);
}

TEST(Validate, SealedDocumentIsValid) {
  const auto bytes = MakeSealedDocument();
  EXPECT_TRUE(ValidateReportBytes(bytes.data(), bytes.size()));
}

TEST(Validate, EveryAlterationIsInvalid) {
  const auto sealed = MakeSealedDocument();
  const std::size_t seal_at = Find(sealed, "/Validata");
  struct Case {
    const char* name;
    std::function<void(std::vector<unsigned char>&)> alter;
  };
  const Case cases[] = {
      {"byte in the header", [](auto& b) { b[3] ^= 1; }},
      {"byte of the seal's key", [&](auto& b) { b[seal_at + 1] = 'v'; }},
      {"byte in the binary stream", [](auto& b) { b[b.size() - 40] ^= 0x80; }},
      {"last byte", [](auto& b) { b.back() ^= 1; }},
      {"byte appended", [](auto& b) { b.push_back('\n'); }},
      {"byte removed", [](auto& b) { b.pop_back(); }},
      {"seal in lower case",
       [&](auto& b) {
         // The 16 hex digits lie at offsets 11 to 26 of the seal, between the opening and closing
         // brackets.
         for (std::size_t i = seal_at + 11; i < seal_at + 27; ++i)
           b[i] = static_cast<unsigned char>(std::tolower(b[i]));
       }},
      {"seal removed", [&](auto& b) { b[seal_at + 1] = 'K'; }},
  };
  for (const Case& c : cases) {
    auto bytes = sealed;
    c.alter(bytes);
    // Guards the table itself: lowering a seal whose digits held no letters, for example, would
    // change nothing and prove nothing.
    ASSERT_NE(bytes, sealed) << c.name;
    EXPECT_FALSE(ValidateReportBytes(bytes.data(), bytes.size())) << c.name;
  }
  // Every one of the seal's 28 bytes counts, both CRCs' digits among them: a hex
  // digit becomes another one, so that only the comparison can tell.
  for (std::size_t i = 0; i < kSealLength; ++i) {
    auto bytes = sealed;
    unsigned char& byte = bytes[seal_at + i];
    // Each branch yields a different byte: 'A' becomes 'B', any other hex digit becomes 'A', and
    // the rest have one bit flipped, as '(' 0x28 to 0x08.
    byte =
        std::isxdigit(byte) ? (byte == 'A' ? 'B' : 'A') : static_cast<unsigned char>(byte ^ 0x20);
    EXPECT_FALSE(ValidateReportBytes(bytes.data(), bytes.size())) << "seal byte " << i;
  }
}

TEST(Validate, DegenerateInputsAreInvalid) {
  const std::string inputs[] = {
      "",
      "/Validata",
      "%PDF-1.3\n/Validata",
      "%PDF-1.3\n/Validata (352441C24A2191",  // fewer than 28 bytes left
      "%PDF-1.4\n1 0 obj << /Producer (Other Writer 2.0) /Keywords (report) >> endobj\n%%EOF\n",
  };
  for (const std::string& input : inputs) {
    EXPECT_FALSE(ValidateReportBytes(input.data(), input.size())) << input;
  }
}

TEST(Validate, StreamingGivesTheSameVerdictForEveryPieceSize) {
  const auto sealed = MakeSealedDocument();
  auto broken = sealed;
  broken[broken.size() / 2] ^= 0x20;
  // Sizes from 1 to 64 lie on both sides of the seal's 28 bytes, so the seal is cut at many
  // different places.
  for (std::size_t piece = 1; piece <= 64; ++piece) {
    const std::vector<unsigned char>* both[] = {&sealed, &broken};
    for (const std::vector<unsigned char>* bytes : both) {
      ReportValidator validator;
      for (std::size_t at = 0; at < bytes->size(); at += piece) {
        validator.Feed(bytes->data() + at, std::min(piece, bytes->size() - at));
      }
      // The pointer tells which document was fed: only the unbroken one may be valid.
      EXPECT_EQ(validator.Verdict() == ValidationReason::kValid, bytes == &sealed)
          << "piece " << piece;
    }
  }
}

}  // namespace
}  // namespace fm
