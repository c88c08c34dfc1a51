// `frostmark-cli validate` on 1,000 reports: once with all of them in one call,
// and as 1,000 calls of one file each (the floor a script pays that validates
// file by file). Reports the cost per file both ways.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "PdfTestSupport.h"
#include "bench/BenchSupport.h"

extern char** environ;

namespace fm::bench {
namespace {

constexpr int kReports = 1000;

// Runs frostmark-cli validate with these files, its output discarded; true when
// it exits 0 (every file valid).
bool Validate(const std::vector<std::string>& files) {
  std::vector<std::string> args = {FROSTMARK_CLI, "validate"};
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
  return spawned == 0 && ::waitpid(pid, &status, 0) == pid && WIFEXITED(status) &&
         WEXITSTATUS(status) == 0;
}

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

}  // namespace
}  // namespace fm::bench

BENCHMARK_MAIN();
