// Helpers for the tests of the drawing layer, the table engine and the zone
// table: documents with the program's faces, what reached a page (its content
// stream as operators) and the poppler/qpdf command-line tools.
#pragma once

#include <hpdf.h>

#include <memory>
#include <string>
#include <vector>

#include "pdf/Pdfreport.h"
#include "support/RunCommand.h"
#include "support/ScratchDir.h"

namespace fm::test {

// The bytes of one of the faces compiled into the program ("REGULAR_FONT", ...).
std::vector<unsigned char> EmbeddedFace(const std::string& name);

// A report with the program's three faces and no page.
std::unique_ptr<TpdfReport> NewReport();
// The same, or with another regular face, and one page whose current font is
// the regular face at 10 pt.
std::unique_ptr<TpdfReport> NewReportWithPage();
std::unique_ptr<TpdfReport> NewReportWithPage(const std::vector<unsigned char>& regular);

// One content-stream operator with its operands as written (numbers, names,
// (strings) and [arrays]).
struct PdfOp {
  std::string name;
  std::vector<std::string> args;
  double Num(std::size_t i) const { return std::stod(args.at(i)); }
};

// The first page's content stream, decompressed, of the document as saved now;
// the document can be drawn on and saved again afterwards.
std::string PageContent(HPDF_Doc doc);
std::vector<PdfOp> ParseContent(const std::string& content);
std::vector<PdfOp> PageOps(HPDF_Doc doc);
// The operators of ops named name, in order.
std::vector<PdfOp> OpsNamed(const std::vector<PdfOp>& ops, const std::string& name);
// A (literal string) or <hex string> operand as written in a content stream,
// back to its bytes.
std::string Unescape(const std::string& literal);

// Checks the saved file with qpdf and pdffonts: sound, and the program's three
// faces embedded as subsets, each with its own tag. Returns pdffonts' listing.
std::string ExpectSoundWithFacesEmbedded(const std::string& pdf_path);

// A word as pdftotext -bbox places it: points, y measured down from the top.
struct WordBox {
  std::string word;
  double x_min = 0, y_min = 0, x_max = 0, y_max = 0;
};
std::vector<WordBox> WordBoxes(const std::string& pdf_path);
// The box of the one word equal to word; fails the test when there is none.
WordBox FindWord(const std::vector<WordBox>& boxes, const std::string& word);

}  // namespace fm::test
