// The real demo binary spinning at its 100 Hz against a bare Qt 6 OpenGL window that clears and
// swaps every 10 ms, at the same client size: the CPU share of each process (all its threads) and
// the frames it presents per second, rounds of the two interleaved; then each one's peak memory
// and its exit code when it is asked to close as a window manager does.
#include "BenchSupport.h"
#include "FirstFrameWatch.h"
#include "WatchedRuns.h"

#include <cstdio>

#include <unistd.h>

namespace {

constexpr int kRounds = 3;
constexpr int kWarmUpMs = 1000, kWindowMs = 5000;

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
    bench::RunSpinning(*watch, round % 2 ? bare : demo, kWarmUpMs, kWindowMs);
    bench::RunSpinning(*watch, round % 2 ? demo : bare, kWarmUpMs, kWindowMs);
  }
  demo.Print("running");
  bare.Print("running");
  bench::RatioFigure("running.cpu_share_ratio", demo.Median("cpu_share"), bare.Median("cpu_share"),
                     "");
  return demo.failures == 0 && bare.failures == 0 ? 0 : 1;
}
