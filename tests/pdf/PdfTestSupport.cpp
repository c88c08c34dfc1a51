// Reads a saved document the simple way libharu writes it: the first page's
// /Contents object, its stream inflated when it is compressed.
#include "PdfTestSupport.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cctype>
#include <cstdio>
#include <fstream>
#include <regex>

#include "platform/Resources.h"

namespace fm::test {

// Builds reports with the embedded faces and takes saved documents apart again. PageContent saves
// to memory, cuts out the first page's stream and inflates it if needed; ParseContent splits that
// text into operators with their operands, which OpsNamed filters and Unescape turns back into
// bytes. For files on disk, qpdf, pdffonts and pdftotext are run and their output is read. A
// missing stream or word is recorded as a test failure and an empty result returned, so the
// calling test keeps running.
std::vector<unsigned char> EmbeddedFace(const std::string& name) {
  TResourceStream stream(name, "TTFONTS");
  return {stream.Memory(), stream.Memory() + stream.Size()};
}

namespace {

// The bold and italic bytes end with this function, so the report must be done with them once its
// constructor returns.
std::unique_ptr<TpdfReport> NewReportWith(const std::vector<unsigned char>& regular) {
  const auto bold = EmbeddedFace("BOLD_FONT");
  const auto italic = EmbeddedFace("ITALIC_FONT");
  return std::make_unique<TpdfReport>(regular.data(), static_cast<unsigned>(regular.size()),
                                      bold.data(), static_cast<unsigned>(bold.size()),
                                      italic.data(), static_cast<unsigned>(italic.size()));
}

}  // namespace

std::unique_ptr<TpdfReport> NewReport() { return NewReportWith(EmbeddedFace("REGULAR_FONT")); }

std::unique_ptr<TpdfReport> NewReportWithPage() {
  return NewReportWithPage(EmbeddedFace("REGULAR_FONT"));
}

std::unique_ptr<TpdfReport> NewReportWithPage(const std::vector<unsigned char>& regular) {
  auto report = NewReportWith(regular);
  report->pages.push_back(HPDF_AddPage(report->doc));
  // This writes a Tf operator, so the content of each page made here starts with one; tests that
  // compare whole operator lists count it in.
  HPDF_Page_SetFontAndSize(report->pages.back(),
                           HPDF_GetFont(report->doc, report->regular_font, "CP1251"), 10);
  return report;
}

namespace {

std::string Inflate(const std::string& data) {
  // Zeroing the structure leaves the allocator pointers null, which tells zlib to use its own;
  // this has to happen before inflateInit.
  z_stream z{};
  EXPECT_EQ(inflateInit(&z), Z_OK);
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  z.avail_in = static_cast<uInt>(data.size());
  std::string out;
  char chunk[16384];
  int status = Z_OK;
  // The whole input is given at once, so each turn only makes room for more output. Cut-off data
  // ends the loop too: inflate then returns Z_BUF_ERROR for want of progress, and the check below
  // fails.
  while (status == Z_OK) {
    z.next_out = reinterpret_cast<Bytef*>(chunk);
    z.avail_out = sizeof chunk;
    status = inflate(&z, Z_NO_FLUSH);
    out.append(chunk, sizeof chunk - z.avail_out);
  }
  EXPECT_EQ(status, Z_STREAM_END);
  inflateEnd(&z);
  return out;
}

// These characters start a new token even without a blank before them: 12/F1 splits into 12 and
// /F1. The cast matters because isspace is undefined for negative char values.
bool IsDelimiter(char c) {
  return std::isspace(static_cast<unsigned char>(c)) || c == '/' || c == '(' || c == '[' ||
         c == '<';
}

}  // namespace

std::string PageContent(HPDF_Doc doc) {
  const auto bytes = SaveToMemory(doc);
  const std::string pdf(bytes.begin(), bytes.end());
  const std::size_t contents = pdf.find("/Contents ");
  if (contents == std::string::npos) {
    ADD_FAILURE() << "no page content in the saved document";
    return {};
  }
  // stoi stops at the first non-digit, so "/Contents 5 0 R" gives 5 and the object to look for is
  // "5 0 obj".
  const std::string object = std::to_string(std::stoi(pdf.substr(contents + 10))) + " 0 obj";
  // The line break in front keeps "5 0 obj" from matching inside "15 0 obj". A failed find returns
  // npos, and a find starting from npos fails as well, so the three results can be tested
  // together.
  const std::size_t start = pdf.find("\n" + object);
  const std::size_t stream = pdf.find("stream\r\n", start);
  const std::size_t end = pdf.find("endstream", stream);
  if (start == std::string::npos || stream == std::string::npos || end == std::string::npos) {
    ADD_FAILURE() << "content stream not found";
    return {};
  }
  // 8 is the length of "stream\r\n". A line break left before endstream does no harm: inflate
  // stops at the end of its own data, and ParseContent skips white space.
  const std::string data = pdf.substr(stream + 8, end - stream - 8);
  const bool compressed =
      pdf.substr(start, stream - start).find("/FlateDecode") != std::string::npos;
  return compressed ? Inflate(data) : data;
}

// Operands come before their operator, so they are gathered until one arrives: "50 700 Td (a) Tj"
// gives Td with 50 and 700, then Tj with (a). Operands after the last operator are dropped.
std::vector<PdfOp> ParseContent(const std::string& content) {
  std::vector<PdfOp> ops;
  std::vector<std::string> operands;
  std::size_t i = 0;
  while (i < content.size()) {
    const char c = content[i];
    if (std::isspace(static_cast<unsigned char>(c))) {
      ++i;
      continue;
    }
    std::size_t end = i + 1;
    if (c == '(') {  // a string, with escapes and balanced parentheses
      int depth = 1;
      for (; end < content.size() && depth > 0; ++end) {
        // Steps over the escaped character, so the parenthesis in "\)" does not change the depth.
        if (content[end] == '\\')
          ++end;
        else if (content[end] == '(')
          ++depth;
        else if (content[end] == ')')
          --depth;
      }
    } else if (c == '[' || c == '<') {
      end = content.find(c == '[' ? ']' : '>', i) + 1;
    } else {
      while (end < content.size() && !IsDelimiter(content[end])) ++end;
    }
    std::string token = content.substr(i, end - i);
    i = end;
    // The first character alone decides; a token starting with any other one, such as a letter, is
    // taken as an operator.
    const bool is_operand = c == '(' || c == '[' || c == '<' || c == '/' || c == '-' || c == '.' ||
                            std::isdigit(static_cast<unsigned char>(c));
    if (is_operand) {
      operands.push_back(std::move(token));
    } else {
      ops.push_back({std::move(token), std::move(operands)});
      // A moved-from vector holds an unspecified value, so it is cleared before the next operands
      // go in.
      operands.clear();
    }
  }
  return ops;
}

std::vector<PdfOp> PageOps(HPDF_Doc doc) { return ParseContent(PageContent(doc)); }

std::vector<PdfOp> OpsNamed(const std::vector<PdfOp>& ops, const std::string& name) {
  std::vector<PdfOp> named;
  for (const PdfOp& op : ops) {
    if (op.name == name) named.push_back(op);
  }
  return named;
}

std::string Unescape(const std::string& literal) {
  std::string text;
  if (!literal.empty() && literal[0] == '<') {
    // Takes two digits at a time and stops before the closing bracket: "<4142>" gives the bytes
    // 0x41 and 0x42.
    for (std::size_t i = 1; i + 2 < literal.size(); i += 2) {
      text += static_cast<char>(std::stoi(literal.substr(i, 2), nullptr, 16));
    }
    return text;
  }
  for (std::size_t i = 1; i + 1 < literal.size(); ++i) {
    if (literal[i] != '\\') {
      text += literal[i];
    } else if (literal[i + 1] >= '0' && literal[i + 1] <= '7') {
      // Expects three octal digits, as in \340, which is the byte 0xE0. The step of 3 and the
      // loop's own increment pass the backslash and the digits.
      text += static_cast<char>(std::stoi(literal.substr(i + 1, 3), nullptr, 8));
      i += 3;
    } else {
      text += literal[++i];
    }
  }
  return text;
}

std::string ExpectSoundWithFacesEmbedded(const std::string& pdf_path) {
  const CommandResult check = RunCommand("qpdf --check '" + pdf_path + "' 2>&1");
  EXPECT_EQ(check.status, 0) << check.out;
  const CommandResult listing = RunCommand("pdffonts '" + pdf_path + "'");
  EXPECT_EQ(listing.status, 0) << listing.err;
  const std::string& fonts = listing.out;
  std::vector<std::string> tags;
  // The trailing blank ends the name, so the regular face does not match the start of the bold or
  // italic one.
  for (const char* face :
       {"+LiberationSans ", "+LiberationSans-Bold,Bold ", "+LiberationSans-Italic,Italic "}) {
    const std::size_t at = fonts.find(face);
    // Six tag letters stand before the plus sign. Without the second test, at - 6 would wrap round
    // when the match is nearer to the start of the listing.
    if (at == std::string::npos || at < 6) {
      ADD_FAILURE() << face << " not in\n" << fonts;
      continue;
    }
    const std::string line = fonts.substr(at, fonts.find('\n', at) - at);
    EXPECT_NE(line.find("TrueType"), std::string::npos) << line;
    // These are the neighbouring columns of pdffonts for embedded and subset.
    EXPECT_NE(line.find("yes yes"), std::string::npos) << "an embedded subset: " << line;
    tags.push_back(fonts.substr(at - 6, 6));
  }
  for (std::size_t i = 0; i < tags.size(); ++i) {
    for (std::size_t j = i + 1; j < tags.size(); ++j) EXPECT_NE(tags[i], tags[j]) << fonts;
  }
  return fonts;
}

std::vector<WordBox> WordBoxes(const std::string& pdf_path) {
  const CommandResult run = RunCommand("pdftotext -bbox '" + pdf_path + "' -");
  EXPECT_EQ(run.status, 0) << run.err;
  const std::string& html = run.out;
  // The pattern itself contains a parenthesis followed by a quote, which would end a plain raw
  // string, hence the re delimiter. The words are kept as they stand in the HTML, with escapes
  // such as &amp; left undecoded.
  static const std::regex kWord(
      R"re(<word xMin="([-0-9.]+)" yMin="([-0-9.]+)" xMax="([-0-9.]+)" yMax="([-0-9.]+)">([^<]*)</word>)re");
  std::vector<WordBox> boxes;
  for (std::sregex_iterator it(html.begin(), html.end(), kWord), end; it != end; ++it) {
    const std::smatch& m = *it;
    boxes.push_back({m[5], std::stod(m[1]), std::stod(m[2]), std::stod(m[3]), std::stod(m[4])});
  }
  return boxes;
}

WordBox FindWord(const std::vector<WordBox>& boxes, const std::string& word) {
  for (const WordBox& box : boxes) {
    if (box.word == word) return box;
  }
  ADD_FAILURE() << "word not on the page: " << word;
  return {};
}

}  // namespace fm::test
