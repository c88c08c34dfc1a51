// Validation of a large report (256 MiB) against its floor: reading the same file
// and computing zlib's crc32 over it, the least any validation has to do. Both run
// side by side in every iteration on a file the page cache holds. Also the peak
// resident memory of one validation in a fresh process, for 16 MiB and 256 MiB:
// it should not grow with the file. And the whole check of an unsigned report,
// seal and signature, against the same floor.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "PdfTestSupport.h"
#include "bench/BenchSupport.h"
#include "check/CheckReport.h"
#include "seal/Seal.h"
#include "seal/Validate.h"

extern char** environ;

namespace fm::bench {
namespace {

constexpr std::uint64_t kMiB = 1024 * 1024;

// The sample report followed by pseudo-random bytes up to size, sealed over the
// whole file as the program seals a report: a valid report of that size. Written
// in pieces, so making it needs little memory.
void WriteLargeReport(const std::string& path, std::uint64_t size) {
  std::vector<unsigned char> head = UnsealedSampleReport();
  const std::size_t seal_at =
      std::string_view(reinterpret_cast<const char*>(head.data()), head.size())
          .find(kPlaceholderKey);
  Crc32Stream crc;
  crc.Update(head.data(), head.size());
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(head.data()), static_cast<std::streamsize>(head.size()));
  std::vector<unsigned char> piece(kMiB);
  std::uint64_t state = 0x9E3779B97F4A7C15u;
  for (std::uint64_t left = size - head.size(); left > 0;) {
    for (unsigned char& byte : piece) {
      state ^= state << 13;
      state ^= state >> 7;
      state ^= state << 17;
      byte = static_cast<unsigned char>(state);
    }
    const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(left, piece.size()));
    crc.Update(piece.data(), n);
    out.write(reinterpret_cast<const char*>(piece.data()), static_cast<std::streamsize>(n));
    left -= n;
  }
  const std::string seal = seal_text(crc.Value());
  out.seekp(static_cast<std::streamoff>(seal_at));
  out.write(seal.data(), static_cast<std::streamsize>(seal.size()));
  if (!out.flush()) throw std::runtime_error("cannot write " + path);
}

// The floor: read the file in 1 MiB pieces and run zlib's crc32 over them.
std::uint32_t ReadAndCrc(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  std::vector<unsigned char> buffer(1024 * 1024);
  uLong crc = crc32(0L, Z_NULL, 0);
  ssize_t n = 0;
  while ((n = ::read(fd, buffer.data(), buffer.size())) > 0) {
    crc = crc32(crc, buffer.data(), static_cast<uInt>(n));
  }
  ::close(fd);
  return static_cast<std::uint32_t>(crc);
}

// This process's peak resident set, in KiB.
long PeakRssKiB() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
  }
  return -1;
}

// Runs this program again as "--peak-rss FILE" and returns the peak resident
// set of that fresh process after it validated FILE, in KiB; -1 on failure.
long PeakRssOfValidation(const std::string& self, const std::string& path) {
  int pipe_fds[2];
  if (::pipe(pipe_fds) != 0) return -1;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, pipe_fds[0]);
  const std::string flag = "--peak-rss";
  char* argv[] = {const_cast<char*>(self.c_str()), const_cast<char*>(flag.c_str()),
                  const_cast<char*>(path.c_str()), nullptr};
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, self.c_str(), &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(pipe_fds[1]);
  std::string output;
  char chunk[256];
  ssize_t n = 0;
  while (spawned == 0 && (n = ::read(pipe_fds[0], chunk, sizeof chunk)) > 0)
    output.append(chunk, n);
  ::close(pipe_fds[0]);
  int status = 0;
  if (spawned != 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status) ||
      WEXITSTATUS(status) != 0) {
    return -1;
  }
  return std::stol(output);
}

// The two reports, and the peak memory of validating each in a fresh process.
struct Files {
  test::ScratchDir dir;
  std::string small = dir.Write("report-16MiB.pdf", {});
  std::string large = dir.Write("report-256MiB.pdf", {});
  std::uint64_t large_size = 256 * kMiB;
  long peak_small = -1;
  long peak_large = -1;
  explicit Files(const std::string& self) {
    WriteLargeReport(small, 16 * kMiB);
    WriteLargeReport(large, large_size);
    peak_small = PeakRssOfValidation(self, small);
    peak_large = PeakRssOfValidation(self, large);
  }
};

Files* g_files = nullptr;

void BM_ValidateLargeReport(benchmark::State& state) {
  const std::string& path = g_files->large;
  ReadAndCrc(path);  // into the page cache
  double subject = 0;
  double floor = 0;
  for (auto _ : state) {
    const double t0 = Now();
    benchmark::DoNotOptimize(ReadAndCrc(path));
    const double t1 = Now();
    const bool valid = ValidateReportFile(path);
    const double t2 = Now();
    if (!valid) state.SkipWithError("the large report does not validate");
    floor += t1 - t0;
    subject += t2 - t1;
    state.SetIterationTime(t2 - t1);
  }
  const double mib = static_cast<double>(g_files->large_size) / kMiB;
  const auto n = static_cast<double>(state.iterations());
  state.counters["MiB/s"] = mib * n / subject;
  state.counters["floor_MiB/s"] = mib * n / floor;
  state.counters["ratio"] = floor / subject;  // throughput against the floor's; goal >= 0.9
  state.counters["peak_KiB_16MiB"] = static_cast<double>(g_files->peak_small);
  state.counters["peak_KiB_256MiB"] = static_cast<double>(g_files->peak_large);
}
BENCHMARK(BM_ValidateLargeReport)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(5);

// The same unsigned report through the whole check of seal and signature, as
// validate runs it: the signature costs one look at the file's end.
void BM_CheckLargeUnsignedReport(benchmark::State& state) {
  const std::string& path = g_files->large;
  ReadAndCrc(path);
  double subject = 0;
  double floor = 0;
  const ReportCheckOptions options{{{}, {}, false}, false};
  const TrustStore trust(options.trust, 0);
  for (auto _ : state) {
    const double t0 = Now();
    benchmark::DoNotOptimize(ReadAndCrc(path));
    const double t1 = Now();
    const ReportCheck check = CheckReport(path, options, trust);
    const double t2 = Now();
    if (!check.valid || !check.signature || check.signature->status != SignatureStatus::kNotSigned)
      state.SkipWithError("the large report is not a valid unsigned report");
    floor += t1 - t0;
    subject += t2 - t1;
    state.SetIterationTime(t2 - t1);
  }
  state.counters["ratio"] = floor / subject;  // goal >= 0.9, as without the signature
}
BENCHMARK(BM_CheckLargeUnsignedReport)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(5);

}  // namespace
}  // namespace fm::bench

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "--peak-rss") == 0) {
    if (!fm::ValidateReportFile(argv[2])) return 1;
    std::printf("%ld\n", fm::bench::PeakRssKiB());
    return 0;
  }
  benchmark::Initialize(&argc, argv);
  fm::bench::Files files("/proc/self/exe");
  fm::bench::g_files = &files;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
