// The real demo linked with the framework as a static library and as a shared one (the build's
// own kind and the other, from the same objects): process start to the first presented frame
// with a warm shader cache, and the CPU time per presented frame while it spins, fresh processes
// of the two interleaved. The ratios are other kind / this build's kind: above 1, this build's
// kind is the faster.
#include "BenchSupport.h"
#include "FirstFrameWatch.h"

#include <chrono>
#include <cstdio>
#include <thread>

namespace {

constexpr int kRounds = 8;
constexpr int kWarmUpMs = 500, kWindowMs = 2000;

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
  watch.RequestClose(frame.window);
  if (const int exitCode = bench::ReapChild(pid, 10000); exitCode != 0 || frames == 0) {
    std::printf("  %s: exit code %d, %d frames\n", subject.name.c_str(), exitCode, frames);
    ++subject.failures;
    return;
  }
  subject.Add("first_frame", "ms", static_cast<double>(frame.firstFrameNs - spawnNs) / 1e6);
  subject.Add("cpu_per_frame", "ms", 1000.0 * (cpuEnd - cpuStart) / frames);
}

} // namespace

int main() {
  auto watch = bench::FirstFrameWatch::Open();
  if (!watch) return 1;
  std::printf("The demo linked with the %s library against the demo linked with the %s one\n"
              "(run from %s); %d interleaved rounds, warm shader cache, CPU time per frame over\n"
              "%d ms after %d ms of spinning.\n",
              WIDOKAN_LIBRARY_KIND, WIDOKAN_OTHER_KIND, WIDOKAN_ASSETS_DIR, kRounds, kWindowMs,
              kWarmUpMs);
  bench::ChildOptions own, other;
  own.program = WIDOKAN_DEMO_BINARY;
  other.program = WIDOKAN_OTHER_DEMO_BINARY;
  own.workingDirectory = other.workingDirectory = WIDOKAN_ASSETS_DIR;
  bench::MeasuredProgram ownKind(WIDOKAN_LIBRARY_KIND, own), otherKind(WIDOKAN_OTHER_KIND, other);

  RunOnce(*watch, ownKind); // fills the shader cache; not measured
  ownKind.series.clear();
  for (int round = 0; round < kRounds; ++round) {
    RunOnce(*watch, round % 2 ? otherKind : ownKind);
    RunOnce(*watch, round % 2 ? ownKind : otherKind);
  }
  ownKind.Print("library_kind");
  otherKind.Print("library_kind");
  bench::RatioFigure("library_kind.first_frame_ratio", otherKind.Median("first_frame"),
                     ownKind.Median("first_frame"), ">= 1.0 (the default kind is the faster)");
  bench::RatioFigure("library_kind.cpu_per_frame_ratio", otherKind.Median("cpu_per_frame"),
                     ownKind.Median("cpu_per_frame"), ">= 1.0 (the default kind is the faster)");
  return ownKind.failures == 0 && otherKind.failures == 0 ? 0 : 1;
}
