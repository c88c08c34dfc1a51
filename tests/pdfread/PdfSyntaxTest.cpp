// Where a value of PDF syntax ends, the one question every dictionary the
// reader parses asks of each of its values: strings, names, nesting to the
// deepest level allowed, closers of the wrong kind, comments, and the count
// of values an array may hold (the bound a long text is checked against).
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "pdfread/PdfSyntax.h"

namespace fm {
namespace {

std::string Nested(int arrays, const std::string& inside) {
  return std::string(arrays, '[') + inside + std::string(arrays, ']');
}

std::string ArrayOfZeros(std::size_t count) {
  std::string text = "[";
  for (std::size_t i = 0; i < count; ++i) text += "0 ";
  return text + "]";
}

TEST(PdfSyntax, WhereAValueEnds) {
  const struct {
    const char* what;
    std::string text;
    std::optional<std::size_t> end;  // empty: no value
  } cases[] = {
      {"a name", "/Name rest", 5},
      {"a string with a nested pair", "(a(b)c) x", 7},
      {"an escaped parenthesis", "(a\\)b) x", 6},
      {"a hexadecimal string", "<616263> x", 8},
      {"a number", "123 x", 3},
      {"a closer inside a string", "[1 [2] (])] x", 11},
      {"dictionaries in one", "<< /A [1 2] /B << /C (>>) >> >> x", 31},
      {"a closer inside a comment", "[1 % ] a comment\n 2] x", 20},
      {"values without space between", "[/a/b<<>>[]()<>]", 16},
      {"empty ones", "<<>>", 4},
      {"the text ends first", "[1 2", std::nullopt},
      {"an array's closer in a dictionary", "<< /A ]", std::nullopt},
      {"a dictionary's closer in an array", "[ >> ]", std::nullopt},
      {"a parenthesis alone", "[ ) ]", std::nullopt},
      {"a brace", "[ { ]", std::nullopt},
      {"an open string", "(abc", std::nullopt},
      {"an open hexadecimal string", "[<abc", std::nullopt},
      {"a closer alone", "> x", std::nullopt},
      // The outermost at depth 0, the deepest allowed at kPdfMaxDepth.
      {"the deepest array, empty", Nested(kPdfMaxDepth + 1, ""), 2 * (kPdfMaxDepth + 1)},
      {"a value inside it", Nested(kPdfMaxDepth + 1, "1"), std::nullopt},
      {"one level deeper", Nested(kPdfMaxDepth + 2, ""), std::nullopt},
      // Long enough that each value is counted.
      {"an array of 2^20 - 1 values", ArrayOfZeros((1 << 20) - 1), std::size_t{2} << 20},
      {"one of 2^20", ArrayOfZeros(1 << 20), std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(PdfObjectEnd(c.text, 0), c.end) << c.what;
    // The same after space, and with so much space after it that its values
    // could reach the bound of their count (the reader counts them then).
    for (const std::size_t after : {std::size_t{64}, std::size_t{1} << 20}) {
      EXPECT_EQ(PdfObjectEnd("  " + c.text + std::string(after, ' '), 0),
                c.end ? std::optional(*c.end + 2) : std::nullopt)
          << c.what << ", with " << after << " bytes after it";
    }
  }
}

// A dictionary's values through the same ends, and references as one value.
TEST(PdfSyntax, ADictionaryIsTakenApartAtItsValuesEnds) {
  std::size_t end = 0;
  const auto entries = ParsePdfDict("<< /Kids [1 0 R (]) ] /P 12 0 R /S (>>) >> rest", 0, &end);
  ASSERT_TRUE(entries);
  ASSERT_EQ(entries->size(), 3u);
  EXPECT_EQ((*entries)[0].value, "[1 0 R (]) ]");
  EXPECT_EQ((*entries)[1].value, "12 0 R");
  EXPECT_EQ((*entries)[2].value, "(>>)");
  EXPECT_EQ(end, 42u);
  EXPECT_FALSE(ParsePdfDict("<< /A 1 2 >>", 0)) << "a key that is no name";
  EXPECT_EQ(ParsePdfRefArray("[1 0 R 22 3 R]"), (std::vector<PdfRef>{{1, 0}, {22, 3}}));
  EXPECT_FALSE(ParsePdfRefArray("[1 0 R 2 0]"));
  EXPECT_FALSE(ParsePdfRefArray("[1x 0 R]"));
  EXPECT_FALSE(ParsePdfRefArray("[1 65536 R]")) << "a generation beyond 16 bits";
}

// Rows as the format writes them and rows spaced otherwise read the same.
TEST(PdfSyntax, CrossReferenceRowsReadTheSameHoweverSpaced) {
  const std::string plain =
      "xref\n0 3\n0000000000 65535 f\r\n0000000017 00000 n\r\n0000000081 00002 n\r\n"
      "trailer\n<< /Size 3 >>";
  const std::string spaced =
      "xref\n0 3\n0 65535 f\n17 0 n %comment\n  81  2  n\ntrailer\n<< /Size 3 >>";
  for (const std::string& text : {plain, spaced}) {
    const auto xref = ReadPdfXref(text, 0);
    ASSERT_TRUE(xref) << text;
    ASSERT_EQ(xref->rows.size(), 3u);
    EXPECT_FALSE(xref->rows[0].in_use);
    EXPECT_EQ(xref->rows[1].offset, 17u);
    EXPECT_EQ(xref->rows[2].generation, 2u);
    EXPECT_EQ(xref->offsets, (std::vector<std::pair<std::uint32_t, std::uint64_t>>{{1, 17}}));
  }
  EXPECT_FALSE(ReadPdfXref("xref\n0 1\n0000000000 65536 f\r\ntrailer\n<< >>", 0))
      << "a generation beyond 16 bits";
  bool too_many = false;
  EXPECT_FALSE(ReadPdfXref(plain, 0, 2, &too_many));
  EXPECT_TRUE(too_many) << "three rows where two may be";
}

}  // namespace
}  // namespace fm
