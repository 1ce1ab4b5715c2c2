/*
 * Both functions take the same path: read the clock, spawn the child, wait for its first frame,
 * ask the window to close, then reap the child. Figures go into the MeasuredProgram only after a
 * zero exit code, so a failed run leaves nothing there but a higher failure count. Every child
 * that was started is reaped, whichever way the function returns.
 */
#include "WatchedRuns.h"

#include <chrono>
#include <cstdio>
#include <thread>

namespace bench {

namespace {
constexpr std::int64_t kFirstFrameTimeoutNs = 30'000'000'000LL;
constexpr int kCloseTimeoutMs = 10000;
} // namespace

bool RunToFirstFrame(FirstFrameWatch& watch, const ChildOptions& options, MeasuredProgram* into,
                     int lingerMs, int stdoutFd, FirstFrame* seen) {
  // Read before the spawn, so the figures include the creation of the process.
  const std::int64_t spawnNs = MonotonicNs();
  const pid_t pid = SpawnChild(options, stdoutFd);
  if (pid < 0) {
    if (into) ++into->failures;
    return false;
  }
  const FirstFrame frame = watch.WaitForFirstFrame(pid, spawnNs + kFirstFrameTimeoutNs);
  if (frame.seen) {
    std::this_thread::sleep_for(std::chrono::milliseconds(lingerMs));
    watch.RequestClose(frame.window);
  }
  // Without a frame there is no window to ask, so the zero timeout makes ReapChild look once and
  // kill a child that is still running.
  const int exitCode = ReapChild(pid, frame.seen ? kCloseTimeoutMs : 0);
  // Filled for failed runs too, but left untouched when the child could not be started.
  if (seen) *seen = frame;
  if (!frame.seen || exitCode != 0) {
    std::printf("  %s: %s, exit code %d\n", options.program.c_str(),
                frame.seen ? "first frame seen" : "no frame seen", exitCode);
    if (into) ++into->failures;
    return false;
  }
  if (into) {
    const auto sinceSpawnMs = [&](std::int64_t ns) {
      return static_cast<double>(ns - spawnNs) / 1e6;
    };
    into->Add("window_mapped", "ms", sinceSpawnMs(frame.mappedNs));
    into->Add("first_damage", "ms", sinceSpawnMs(frame.firstDamageNs));
    into->Add("first_frame", "ms", sinceSpawnMs(frame.firstFrameNs));
    into->Add("peak_rss_at_first_frame", "MiB", frame.vmHwmMiB);
  }
  return true;
}

void RunSpinning(FirstFrameWatch& watch, MeasuredProgram& subject, int warmUpMs, int windowMs) {
  const std::int64_t spawnNs = MonotonicNs();
  const pid_t pid = SpawnChild(subject.options);
  if (pid < 0) {
    ++subject.failures;
    return;
  }
  const FirstFrame frame = watch.WaitForFirstFrame(pid, spawnNs + kFirstFrameTimeoutNs);
  if (!frame.seen) {
    std::printf("  %s: no frame seen\n", subject.name.c_str());
    ReapChild(pid, 0);
    ++subject.failures;
    return;
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(warmUpMs));
  const double cpuStart = ProcessCpuSeconds(pid);
  const std::int64_t wallStart = MonotonicNs();
  const int frames = watch.CountFrames(frame.window, wallStart + windowMs * 1'000'000LL);
  const double cpuEnd = ProcessCpuSeconds(pid);
  // Measured again rather than taken from windowMs, so both rates use the time that really passed:
  // 0.5 CPU seconds over 2 s give 25 pct, and 120 frames give 60 fps.
  const double wall = static_cast<double>(MonotonicNs() - wallStart) / 1e9;
  // Must be read before the close request, as /proc no longer gives this figure once the process
  // has ended.
  const double peakMiB = ProcessStatusMiB(pid, "VmHWM");

  watch.RequestClose(frame.window);
  rusage usage{};
  const int exitCode = ReapChild(pid, kCloseTimeoutMs, &usage);
  if (exitCode != 0) {
    std::printf("  %s: exit code %d after the close request\n", subject.name.c_str(), exitCode);
    ++subject.failures;
    return;
  }
  subject.Add("cpu_share", "pct", 100.0 * (cpuEnd - cpuStart) / wall);
  subject.Add("frames_per_second", "fps", frames / wall);
  subject.Add("vm_hwm", "MiB", peakMiB);
  // Linux reports ru_maxrss in KiB, hence one division by 1024.
  subject.Add("max_rss_at_exit", "MiB", static_cast<double>(usage.ru_maxrss) / 1024.0);
}

} // namespace bench
