// frostmark-preview-page FILE: writes the preview page as a PDF, to look at it
// (pdftoppm -png -r 100 FILE preview).
#include <cstdio>
#include <fstream>

#include "PreviewPage.h"
#include "platform/Resources.h"

// Builds a report on the three embedded faces, draws the preview page and serialises it in memory
// before the output file is opened. Anything but one argument ends with 64 and touches no file.
int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s FILE\n", argv[0]);
    return 64;
  }
  const fm::TResourceStream regular("REGULAR_FONT", "TTFONTS");
  const fm::TResourceStream bold("BOLD_FONT", "TTFONTS");
  const fm::TResourceStream italic("ITALIC_FONT", "TTFONTS");
  // The streams are declared before the report and so destroyed after it, keeping the font memory
  // valid throughout its life.
  fm::TpdfReport report(regular.Memory(), unsigned(regular.Size()), bold.Memory(),
                        unsigned(bold.Size()), italic.Memory(), unsigned(italic.Size()));
  fm::SetDocumentInfo(&report, {"0123456789ABCDEF", "frostmark-preview-page", "Preview"});
  fm::test::DrawPreviewPage(report);
  const auto bytes = fm::SaveToMemory(report.doc);
  std::ofstream out(argv[1], std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  return bytes.empty() || !out ? 1 : 0;
}
