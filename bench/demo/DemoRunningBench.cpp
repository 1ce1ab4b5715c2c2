// The real demo binary spinning at its 100 Hz against a bare Qt 6 OpenGL window that clears and
// swaps every 10 ms, at the same client size: the CPU share of each process (all its threads) and
// the frames it presents per second, rounds of the two interleaved; then each one's peak memory
// and its exit code when it is asked to close as a window manager does.
#include "BenchSupport.h"
#include "FirstFrameWatch.h"

#include <chrono>
#include <cstdio>
#include <thread>

#include <unistd.h>

namespace {

constexpr int kRounds = 3;
constexpr int kWarmUpMs = 1000, kWindowMs = 5000;

void RunOnce(bench::FirstFrameWatch& watch, bench::MeasuredProgram& subject) {
  const std::int64_t spawnNs = bench::MonotonicNs();
  const pid_t pid = bench::SpawnChild(subject.options);
  if (pid < 0) {
    ++subject.failures;
    return;
  }
  const bench::FirstFrame frame = watch.WaitForFirstFrame(pid, spawnNs + 30'000'000'000LL);
  if (!frame.seen) {
    std::printf("  %s: no frame seen\n", subject.name.c_str());
    bench::ReapChild(pid, 0);
    ++subject.failures;
    return;
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(kWarmUpMs));
  const double cpuStart = bench::ProcessCpuSeconds(pid);
  const std::int64_t wallStart = bench::MonotonicNs();
  const int frames = watch.CountFrames(frame.window, wallStart + kWindowMs * 1'000'000LL);
  const double cpuEnd = bench::ProcessCpuSeconds(pid);
  const double wall = static_cast<double>(bench::MonotonicNs() - wallStart) / 1e9;
  const double peakMiB = bench::ProcessStatusMiB(pid, "VmHWM");

  watch.RequestClose(frame.window);
  rusage usage{};
  const int exitCode = bench::ReapChild(pid, 10000, &usage);
  if (exitCode != 0) {
    std::printf("  %s: exit code %d after the close request\n", subject.name.c_str(), exitCode);
    ++subject.failures;
    return;
  }
  subject.Add("cpu_share", "pct", 100.0 * (cpuEnd - cpuStart) / wall);
  subject.Add("frames_per_second", "fps", frames / wall);
  subject.Add("vm_hwm", "MiB", peakMiB);
  subject.Add("max_rss_at_exit", "MiB", static_cast<double>(usage.ru_maxrss) / 1024.0);
}

} // namespace

int main() {
  auto watch = bench::FirstFrameWatch::Open();
  if (!watch) return 1;
  std::printf("The real demo binary (run from %s) against a bare Qt 6 GL window clearing and\n"
              "swapping every 10 ms; %d rounds, each %d ms measured after %d ms of running.\n"
              "CPU share: utime + stime of the process in percent of one core (%ld cores).\n",
              WIDOKAN_ASSETS_DIR, kRounds, kWindowMs, kWarmUpMs, sysconf(_SC_NPROCESSORS_ONLN));

  bench::ChildOptions demoRun, bareRun;
  demoRun.program = WIDOKAN_DEMO_BINARY;
  demoRun.workingDirectory = WIDOKAN_ASSETS_DIR;
  bareRun.program = WIDOKAN_BARE_WINDOW;
  bareRun.args = {"--spin"};
  bench::MeasuredProgram demo("demo", demoRun), bare("bare_window", bareRun);

  for (int round = 0; round < kRounds; ++round) {
    RunOnce(*watch, round % 2 ? bare : demo);
    RunOnce(*watch, round % 2 ? demo : bare);
  }
  demo.Print("running");
  bare.Print("running");
  bench::RatioFigure("running.cpu_share_ratio", demo.Median("cpu_share"), bare.Median("cpu_share"),
                     "<= 1.6");
  return demo.failures == 0 && bare.failures == 0 ? 0 : 1;
}
