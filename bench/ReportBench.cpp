// The report composition into memory (no device, no dialog: compose, serialize,
// seal) against its floor: a bare libharu document with the same three embedded
// faces and one page showing the same text runs, each in the same face, with no
// layout, table, logo or lines. Also the two documents' sizes.
#include <benchmark/benchmark.h>

#include <map>

#include "PdfTestSupport.h"
#include "bench/BenchSupport.h"
#include "pdf/TrueTypeCompat.h"
#include "platform/Resources.h"
#include "report/SaveReport.h"

namespace fm::bench {
namespace {

// One text run of the report's page: the face (0 regular, 1 bold, 2 italic, in
// the order the page first selects them) and the Windows-1251 bytes.
struct Run {
  int face = 0;
  std::string text;
};

std::vector<Run> TextRuns(TpdfReport& report) {
  std::vector<Run> runs;
  std::map<std::string, int> faces;
  int face = 0;
  for (const test::PdfOp& op : test::PageOps(report.doc)) {
    if (op.name == "Tf" && !op.args.empty()) {
      face = faces.emplace(op.args[0], static_cast<int>(faces.size())).first->second;
    } else if ((op.name == "Tj" || op.name == "'") && !op.args.empty()) {
      runs.push_back({face, test::Unescape(op.args[0])});
    }
  }
  return runs;
}

// The floor: the same faces and runs in a document of one page.
std::vector<unsigned char> BareDocument(const std::vector<Run>& runs) {
  HPDF_Doc doc = HPDF_New(nullptr, nullptr);
  HPDF_SetCompressionMode(doc, HPDF_COMP_ALL);
  HPDF_Font fonts[3];
  const char* names[] = {"REGULAR_FONT", "BOLD_FONT", "ITALIC_FONT"};
  for (int i = 0; i < 3; ++i) {
    const TResourceStream face(names[i], "TTFONTS");
    const char* name =
        LoadTTFontFromMemory(doc, face.Memory(), static_cast<unsigned>(face.Size()), true);
    fonts[i] = HPDF_GetFont(doc, name, "CP1251");
  }
  HPDF_Page page = HPDF_AddPage(doc);
  HPDF_Page_BeginText(page);
  float y = 800;
  for (const Run& run : runs) {
    HPDF_Page_SetFontAndSize(page, fonts[run.face % 3], 10);
    HPDF_Page_TextOut(page, 40, y, run.text.c_str());
    y = y > 60 ? y - 12 : 800;
  }
  HPDF_Page_EndText(page);
  std::vector<unsigned char> bytes = SaveToMemory(doc);
  HPDF_Free(doc);
  return bytes;
}

void BM_ComposeReport(benchmark::State& state) {
  SampleJob job;
  const std::vector<Run> runs = [&job] {
    auto report = job.Build();
    return TextRuns(*report);
  }();
  if (runs.empty()) state.SkipWithError("no text runs found on the report's page");
  double subject = 0;
  double floor = 0;
  std::size_t report_size = 0;
  std::size_t floor_size = 0;
  for (auto _ : state) {
    const double t0 = Now();
    const std::vector<unsigned char> bare = BareDocument(runs);
    const double t1 = Now();
    const std::vector<unsigned char> sealed = SerializeSealed(job.Build());
    const double t2 = Now();
    floor += t1 - t0;
    subject += t2 - t1;
    floor_size = bare.size();
    report_size = sealed.size();
    state.SetIterationTime(t2 - t1);
  }
  const auto n = static_cast<double>(state.iterations());
  state.counters["floor_ms"] = floor / n * 1e3;
  state.counters["ratio"] = subject / floor;  // time against the floor's; goal <= 1.3
  state.counters["text_runs"] = static_cast<double>(runs.size());
  state.counters["pdf_bytes"] = static_cast<double>(report_size);
  state.counters["floor_bytes"] = static_cast<double>(floor_size);
  state.counters["size_ratio"] = static_cast<double>(report_size) / static_cast<double>(floor_size);
}
BENCHMARK(BM_ComposeReport)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(3);

}  // namespace
}  // namespace fm::bench

BENCHMARK_MAIN();
