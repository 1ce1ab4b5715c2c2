// The real demo binary's peak address space (VmPeak) and thread count once its first frame is
// shown, run on 1, 2, 8 and all of the processors this process may use (by CPU affinity, which
// the GL driver sizes its thread pool by). Anchor, interleaved in the same run: the same binary
// with glibc's own arena count (8 a core), as it was before the program bounded it.
#include "BenchSupport.h"
#include "FirstFrameWatch.h"

#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int kRounds = 3;
constexpr int kTimeoutMs = 30000;
// After the first frame: the font blocks and textures are built before it, and the driver's
// threads are running by then.
constexpr int kSettleMs = 1000;

// A "Threads:" style count of /proc/<pid>/status; -1 if missing.
double StatusCount(pid_t pid, const std::string& name) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(in, line))
    if (line.starts_with(name + ":")) return std::stod(line.substr(name.size() + 1));
  return -1;
}

// The first `count` processors of the set this process may run on.
cpu_set_t FirstProcessors(const cpu_set_t& allowed, int count) {
  cpu_set_t set;
  CPU_ZERO(&set);
  for (int cpu = 0, taken = 0; cpu < CPU_SETSIZE && taken < count; ++cpu)
    if (CPU_ISSET(cpu, &allowed)) {
      CPU_SET(cpu, &set);
      ++taken;
    }
  return set;
}

// One fresh process on `processors`; its figures go to `into`.
void RunOnce(bench::FirstFrameWatch& watch, const cpu_set_t& processors,
             bench::MeasuredProgram& into) {
  // The child inherits the affinity; this process gets its own back afterwards.
  cpu_set_t own;
  sched_getaffinity(0, sizeof own, &own);
  sched_setaffinity(0, sizeof processors, &processors);
  const std::int64_t spawnNs = bench::MonotonicNs();
  const pid_t pid = bench::SpawnChild(into.options);
  sched_setaffinity(0, sizeof own, &own);
  if (pid < 0) {
    ++into.failures;
    return;
  }
  const bench::FirstFrame frame = watch.WaitForFirstFrame(pid, spawnNs + kTimeoutMs * 1'000'000LL);
  if (frame.seen) {
    std::this_thread::sleep_for(std::chrono::milliseconds(kSettleMs));
    into.Add("peak_address_space", "MiB", bench::ProcessStatusMiB(pid, "VmPeak"));
    into.Add("peak_rss", "MiB", bench::ProcessStatusMiB(pid, "VmHWM"));
    into.Add("threads", "", StatusCount(pid, "Threads"));
    watch.RequestClose(frame.window);
  }
  const int exitCode = bench::ReapChild(pid, frame.seen ? 10000 : 0);
  if (!frame.seen || exitCode != 0) {
    std::printf("  %s: %s, exit code %d\n", into.name.c_str(),
                frame.seen ? "first frame seen" : "no frame seen", exitCode);
    ++into.failures;
  }
}

} // namespace

int main() {
  const std::filesystem::path assets = WIDOKAN_ASSETS_DIR;
  auto watch = bench::FirstFrameWatch::Open();
  if (!watch) return 1;
  cpu_set_t allowed;
  if (sched_getaffinity(0, sizeof allowed, &allowed) != 0) return 1;
  const int all = CPU_COUNT(&allowed);
  std::set<int> counts;
  for (int n : {1, 2, 8, all})
    counts.insert(std::min(n, all));
  std::printf("Peak address space of the demo binary (run from %s) on 1, 2, 8 and all %d\n"
              "processors, %d interleaved rounds each, against the same binary with glibc's\n"
              "own arena count.\n",
              assets.c_str(), all, kRounds);

  bool fine = true;
  for (const int n : counts) {
    bench::ChildOptions run;
    run.program = WIDOKAN_DEMO_BINARY;
    run.workingDirectory = assets.string();
    bench::MeasuredProgram bounded("bounded_arenas", run);
    run.environment = {{"MALLOC_ARENA_MAX", std::to_string(8 * n)}};
    bench::MeasuredProgram glibc("glibc_arenas", run);
    const cpu_set_t processors = FirstProcessors(allowed, n);
    for (int round = 0; round < kRounds; ++round) {
      bench::MeasuredProgram& first = round % 2 ? glibc : bounded;
      bench::MeasuredProgram& second = round % 2 ? bounded : glibc;
      RunOnce(*watch, processors, first);
      RunOnce(*watch, processors, second);
    }
    const std::string prefix = "address_space.cores_" + std::to_string(n);
    bounded.Print(prefix);
    glibc.Print(prefix);
    bench::RatioFigure(prefix + ".peak_address_space_ratio", bounded.Median("peak_address_space"),
                       glibc.Median("peak_address_space"), "flat from 4 cores on");
    fine = fine && bounded.failures == 0 && glibc.failures == 0;
  }
  return fine ? 0 : 1;
}
