// Files made to exhaust the reader (tests/support/HostileReports.h), each
// validated beside a genuine report of the same size: the whole check of seal
// and signature as validate runs it, side by side in every iteration, and the
// peak resident memory of each in a fresh process. The goal for every file:
// at most twice the genuine report's time ("ratio" <= 2) and at most 64 MiB
// above its memory ("extra_MiB" <= 64).
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "bench/BenchSupport.h"
#include "check/CheckReport.h"
#include "support/HostileReports.h"

// Handed to posix_spawn below, so the child runs with this process's environment; POSIX leaves the
// declaration to the program.
extern char** environ;

namespace fm::bench {
namespace {

namespace hostile = test::hostile;

// Used by the timed runs and by the --peak-rss child alike, so the time and memory figures belong
// to the same check.
const ReportCheckOptions kPlain{{{}, {}, false}, false};

// This process's peak resident set, in KiB.
long PeakRssKiB() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    // For a line such as "VmHWM:   20480 kB", substr(6) drops the label; stol then skips the
    // blanks and stops at the unit, giving 20480.
    if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
  }
  return -1;
}

// The peak resident set of a fresh process of this program after it checked
// path ("--peak-rss PATH"), in KiB; -1 on failure.
long PeakRssOfCheck(const std::string& path) {
  int fds[2];
  if (::pipe(fds) != 0) return -1;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The child's standard output becomes the pipe's write end, so the figure main prints in
  // --peak-rss mode arrives here.
  posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, fds[0]);
  // Named strings, because argv takes pointers to writable characters that must last until the
  // spawn. /proc/self/exe starts this same binary wherever it lies.
  std::string self = "/proc/self/exe", flag = "--peak-rss", file = path;
  char* argv[] = {self.data(), flag.data(), file.data(), nullptr};
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, self.c_str(), &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(fds[1]);
  std::string output;
  char chunk[64];
  // read reports the end only when no write end is open, so this process had to close its own copy
  // first; otherwise the loop would wait forever after the child's exit.
  for (ssize_t n; spawned == 0 && (n = ::read(fds[0], chunk, sizeof chunk)) > 0;)
    output.append(chunk, static_cast<std::size_t>(n));
  ::close(fds[0]);
  int status = 0;
  // A child that was killed, exited with an error or printed nothing counts as a failed
  // measurement, not as a small peak.
  if (spawned != 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status) ||
      WEXITSTATUS(status) != 0 || output.empty())
    return -1;
  return std::stol(output);
}

// make gets the small sample report and returns the hostile file's bytes; cases that need the
// padded one ignore the argument and call LargeReport().
struct Case {
  const char* name;
  std::function<std::string(const std::string& report)> make;
};

// The sample report, and the same padded to 8 MiB for the variations that a
// small file's bounds refuse at once.
const std::string& Report() {
  static const std::string report = [] {
    const std::vector<unsigned char> bytes = SealedSampleReport();
    return std::string(bytes.begin(), bytes.end());
  }();
  return report;
}
const std::string& LargeReport() {
  static const std::string large = hostile::GenuineOfSize(Report(), 8 << 20);
  return large;
}

// Where a name counts revisions or sections, the call passes one less: "64 sections" passes 63 and
// "65 sections" 64. 64 << 20 is 67108864, one more than the /Size of 67108863 used beside it.
const Case kCases[] = {
    {"xref stream /W [1 0 0] /Size 67108863, 64 MiB of zeros",
     [](const std::string& r) { return hostile::HugeXrefStream(r, 67108863, 64 << 20); }},
    {"four such xref streams",
     [](const std::string& r) { return hostile::HugeXrefStream(r, 67108863, 64 << 20, 4); }},
    {"xref stream /Size 1000000 in 8 MiB",
     [](const std::string&) { return hostile::HugeXrefStream(LargeReport(), 1000000, 64 << 20); }},
    {"table claiming 67108863 rows",
     [](const std::string& r) { return hostile::HugeTableCount(r, 67108863); }},
    {"table of one row, /Size 4294967295",
     [](const std::string& r) { return hostile::HugeSize(r, 4294967295u, false); }},
    {"xref stream of one row, /Size 4294967295",
     [](const std::string& r) { return hostile::HugeSize(r, 4294967295u, true); }},
    {"9999 kids, one 3 MB dictionary (a string), 64 revisions",
     [](const std::string& r) { return hostile::ManyKids(r, 9999, 3 << 20, 63); }},
    {"9999 kids, one 3 MB dictionary (entries), 64 revisions",
     [](const std::string& r) { return hostile::ManyKids(r, 9999, 3 << 20, 63, true); }},
    {"64 sections", [](const std::string& r) { return hostile::ManySections(r, 63); }},
    {"65 sections", [](const std::string& r) { return hostile::ManySections(r, 64); }},
    {"kids 16 deep", [](const std::string& r) { return hostile::DeepKids(r, 16); }},
    {"kids 40 deep", [](const std::string& r) { return hostile::DeepKids(r, 40); }},
    {"300 fields", [](const std::string& r) { return hostile::ManyFields(r, 300); }},
    {"1000 fields", [](const std::string& r) { return hostile::ManyFields(r, 1000); }},
    {"10000 fields", [](const std::string& r) { return hostile::ManyFields(r, 10000); }},
    {"10000 fields in 12 MiB",
     [](const std::string& r) {
       return hostile::ManyFields(hostile::GenuineOfSize(r, 12 << 20), 10000);
     }},
    {"object stream of 1000000 entries",
     [](const std::string& r) { return hostile::ObjectStreamOf(r, 1000000); }},
    {"object stream of 1000000 entries in 8 MiB",
     [](const std::string&) { return hostile::ObjectStreamOf(LargeReport(), 1000000); }},
};

// A hostile file and its genuine twin on disk, with their peak memory.
struct Pair {
  std::string hostile_path, genuine_path;
  std::size_t size = 0;
  // In KiB; -1 until measured, and still -1 if the child failed.
  long hostile_peak = -1, genuine_peak = -1;
};

// The trust store is built before the loop, so its cost is in neither time. The pair is only
// borrowed and must outlive the run.
void BM_Hostile(benchmark::State& state, const Pair* pair) {
  const TrustStore trust(kPlain.trust, 0);
  double hostile_time = 0, genuine_time = 0;
  bool hostile_valid = false;
  for (auto _ : state) {
    const double t0 = Now();
    const ReportCheck genuine = CheckReport(pair->genuine_path, kPlain, trust);
    const double t1 = Now();
    const ReportCheck check = CheckReport(pair->hostile_path, kPlain, trust);
    const double t2 = Now();
    // Only the twin has to be valid, since a refused one would make the ratio meaningless. The
    // hostile file may be accepted or refused; the "valid" counter shows which.
    if (!genuine.valid)
      state.SkipWithError(("the genuine twin is invalid: " + genuine.reason).c_str());
    hostile_valid = check.valid;
    genuine_time += t1 - t0;
    hostile_time += t2 - t1;
    // Only the hostile check counts as the iteration's time; the genuine one shows in the counters
    // alone.
    state.SetIterationTime(t2 - t1);
  }
  const auto n = static_cast<double>(state.iterations());
  state.counters["KiB"] = static_cast<double>(pair->size) / 1024;
  state.counters["ms"] = hostile_time * 1000 / n;
  state.counters["genuine_ms"] = genuine_time * 1000 / n;
  state.counters["genuine_peak_MiB"] = static_cast<double>(pair->genuine_peak) / 1024;
  state.counters["ratio"] = hostile_time / genuine_time;  // goal <= 2
  state.counters["peak_MiB"] = static_cast<double>(pair->hostile_peak) / 1024;
  // KiB to MiB: peaks of 90112 and 20480 KiB differ by 69632 KiB, which is 68 MiB and misses the
  // goal.
  state.counters["extra_MiB"] =
      static_cast<double>(pair->hostile_peak - pair->genuine_peak) / 1024;  // goal <= 64
  state.counters["valid"] = hostile_valid ? 1 : 0;
}

}  // namespace
}  // namespace fm::bench

int main(int argc, char** argv) {
  using namespace fm::bench;
  // The child's mode, taken before any report is built or benchmark set up, so that their memory
  // stays out of the peak. The verdict is dropped because a refused file has a peak too.
  if (argc == 3 && std::strcmp(argv[1], "--peak-rss") == 0) {
    const fm::TrustStore trust(kPlain.trust, 0);
    fm::CheckReport(argv[2], kPlain, trust);
    std::printf("%ld\n", PeakRssKiB());
    return 0;
  }
  benchmark::Initialize(&argc, argv);
  fm::test::ScratchDir dir;
  // Sized once and never grown: each benchmark keeps a pointer to its element, which a
  // reallocation would leave dangling.
  std::vector<Pair> pairs(std::size(kCases));
  for (std::size_t i = 0; i < std::size(kCases); ++i) {
    const std::string bytes = kCases[i].make(Report());
    // The twin is made to the finished hostile file's size, so bytes read weigh equally on both
    // sides.
    const std::string twin = fm::test::hostile::GenuineOfSize(Report(), bytes.size());
    Pair& pair = pairs[i];
    pair.size = bytes.size();
    pair.hostile_path =
        dir.Write("hostile-" + std::to_string(i) + ".pdf", {bytes.begin(), bytes.end()});
    pair.genuine_path =
        dir.Write("genuine-" + std::to_string(i) + ".pdf", {twin.begin(), twin.end()});
    // Measured in children because a process's high-water mark does not fall again: after building
    // these files, this process's own would say nothing about one check.
    pair.hostile_peak = PeakRssOfCheck(pair.hostile_path);
    pair.genuine_peak = PeakRssOfCheck(pair.genuine_path);
    benchmark::RegisterBenchmark(kCases[i].name, BM_Hostile, &pair)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
  }
  // The timed runs read the files by path, so they have to finish while dir and pairs are still in
  // scope.
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
