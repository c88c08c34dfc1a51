// `frostmark-cli validate` on 1,000 reports: once with all of them in one call,
// and as 1,000 calls of one file each (the floor a script pays that validates
// file by file). Reports the cost per file both ways. And the table of 10,000
// reports, half of them signed (validate --csv) against validating them
// without it, with the peak memory of the table for 1,000 and 10,000 files.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "PdfTestSupport.h"
#include "bench/BenchSupport.h"
#include "identity/SigningIdentity.h"
#include "signature/SignReport.h"

extern char** environ;

namespace fm::bench {
namespace {

constexpr int kReports = 1000;

struct Exit {
  bool ok = false;    // exited with 0 (every file valid)
  long peak_kib = 0;  // its peak resident memory
};

// Runs frostmark-cli validate with the options and these files, its output
// discarded.
Exit RunValidate(const std::vector<std::string>& options, const std::vector<std::string>& files) {
  std::vector<std::string> args = {FROSTMARK_CLI, "validate"};
  args.insert(args.end(), options.begin(), options.end());
  args.insert(args.end(), files.begin(), files.end());
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, FROSTMARK_CLI, &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  int status = 0;
  struct rusage usage {};
  Exit exit;
  exit.ok = spawned == 0 && ::wait4(pid, &status, 0, &usage) == pid && WIFEXITED(status) &&
            WEXITSTATUS(status) == 0;
  exit.peak_kib = usage.ru_maxrss;
  return exit;
}

bool Validate(const std::vector<std::string>& files) { return RunValidate({}, files).ok; }

void BM_ValidateThousandReports(benchmark::State& state) {
  const test::ScratchDir dir;
  const std::vector<unsigned char> report = SealedSampleReport();
  std::vector<std::string> files;
  for (int i = 0; i < kReports; ++i)
    files.push_back(dir.Write("report-" + std::to_string(i) + ".pdf", report));
  double one_call = 0;
  double many_calls = 0;
  for (auto _ : state) {
    const double t0 = Now();
    bool ok = Validate(files);
    const double t1 = Now();
    for (const std::string& file : files) ok = Validate({file}) && ok;
    const double t2 = Now();
    if (!ok) state.SkipWithError("a report did not validate");
    one_call += t1 - t0;
    many_calls += t2 - t1;
    state.SetIterationTime(t1 - t0);
  }
  const double n = static_cast<double>(state.iterations()) * kReports;
  state.counters["us_per_file_one_call"] = one_call / n * 1e6;
  state.counters["us_per_file_per_call"] = many_calls / n * 1e6;
  state.counters["ratio"] = many_calls / one_call;
}
BENCHMARK(BM_ValidateThousandReports)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

constexpr int kTableReports = 10000;

// The table against its floor, validation alone, over the same 10,000 names:
// hard links to one unsigned and one signed report, alternating, so that the
// files cost no disk and both runs read them from the page cache alike.
void BM_TableOfTenThousandReports(benchmark::State& state) {
  const test::ScratchDir dir;
  const std::vector<unsigned char> sealed = SealedSampleReport();
  const std::time_t now = std::time(nullptr);
  const SigningKey key = CreateSelfSignedKey("CN=Cold room 3,O=Example Logistics", 3650,
                                             SigningKeyKind::kEcdsaP256, now - 86400);
  const std::string unsigned_report = dir.Write("unsigned.pdf", sealed);
  const std::string signed_report = dir.Write("signed.pdf", SignSealedReport(sealed, key, now));
  std::vector<std::string> files;
  for (int i = 0; i < kTableReports; ++i) {
    files.push_back((dir.path() / ("r" + std::to_string(i) + ".pdf")).string());
    std::filesystem::create_hard_link(i % 2 ? signed_report : unsigned_report, files.back());
  }
  double plain = 0;
  double table = 0;
  for (auto _ : state) {
    const double t0 = Now();
    bool ok = RunValidate({}, files).ok;
    const double t1 = Now();
    ok = RunValidate({"--csv"}, files).ok && ok;
    const double t2 = Now();
    if (!ok) state.SkipWithError("a report did not validate");
    plain += t1 - t0;
    table += t2 - t1;
    state.SetIterationTime(t2 - t1);
  }
  const std::vector<std::string> thousand(files.begin(), files.begin() + 1000);
  const Exit small = RunValidate({"--csv"}, thousand);
  const Exit large = RunValidate({"--csv"}, files);
  const double n = static_cast<double>(state.iterations()) * kTableReports;
  state.counters["us_per_file_table"] = table / n * 1e6;
  state.counters["us_per_file_plain"] = plain / n * 1e6;
  state.counters["ratio"] = table / plain;
  state.counters["peak_kib_1000"] = static_cast<double>(small.peak_kib);
  state.counters["peak_kib_10000"] = static_cast<double>(large.peak_kib);
}
BENCHMARK(BM_TableOfTenThousandReports)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

}  // namespace
}  // namespace fm::bench

BENCHMARK_MAIN();
