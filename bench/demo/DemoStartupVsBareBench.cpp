// Process start to the first presented frame, and the peak resident memory at that frame, of the
// real demo binary against a bare Qt 6 OpenGL window that clears and swaps once; fresh processes,
// the two interleaved in one run, with a warm and with a cold shader cache. Neither program
// reports anything: both are watched from outside through the X server (FirstFrameWatch).
#include "BenchSupport.h"
#include "FirstFrameWatch.h"
#include "WatchedRuns.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>

#include <unistd.h>

namespace {

constexpr int kRounds = 10;
// Time left to a program after its first frame before it is asked to close, so that the shader
// cache it writes behind the frame is complete for the next warm run.
constexpr int kLingerMs = 300;

bool RunOnce(bench::FirstFrameWatch& watch, const bench::ChildOptions& options,
             bench::MeasuredProgram* into, int stdoutFd = -1, bench::FirstFrame* seen = nullptr) {
  return bench::RunToFirstFrame(watch, options, into, kLingerMs, stdoutFd, seen);
}

bool MeasureState(bench::FirstFrameWatch& watch, bench::MeasuredProgram& demo,
                  bench::MeasuredProgram& bare, const char* state,
                  std::optional<std::string> cacheDisabled) {
  for (bench::MeasuredProgram* p : {&demo, &bare}) {
    p->options.environment = {{"MESA_SHADER_CACHE_DISABLE", cacheDisabled}};
    p->series.clear();
    p->failures = 0;
    if (!cacheDisabled) RunOnce(watch, p->options, nullptr); // fills the cache
  }
  for (int round = 0; round < kRounds; ++round) {
    // Alternate which goes first, so that neither always follows the other.
    bench::MeasuredProgram& first = round % 2 ? bare : demo;
    bench::MeasuredProgram& second = round % 2 ? demo : bare;
    RunOnce(watch, first.options, &first);
    RunOnce(watch, second.options, &second);
  }
  const std::string prefix = std::string("startup.") + state;
  demo.Print(prefix);
  bare.Print(prefix);
  bench::RatioFigure(prefix + ".first_frame_ratio", demo.Median("first_frame"),
                     bare.Median("first_frame"), "");
  bench::RatioFigure(prefix + ".peak_rss_ratio", demo.Median("peak_rss_at_first_frame"),
                     bare.Median("peak_rss_at_first_frame"), "");
  return demo.failures == 0 && bare.failures == 0;
}

// The method checked against a program that reports its own first swap: the bare window prints
// the time its first swap returned; the watcher should see the frame no later than that.
void CheckMethod(bench::FirstFrameWatch& watch, const bench::ChildOptions& bare) {
  std::vector<double> lagMs;
  for (int i = 0; i < 5; ++i) {
    int fds[2];
    if (pipe(fds) != 0) return;
    bench::FirstFrame frame;
    const bool ok = RunOnce(watch, bare, nullptr, fds[1], &frame);
    close(fds[1]);
    char buffer[4096];
    const ssize_t n = read(fds[0], buffer, sizeof buffer - 1);
    close(fds[0]);
    if (!ok || n <= 0) continue;
    buffer[n] = '\0';
    long long reportedNs = 0;
    if (const char* line = std::strstr(buffer, "probe first_frame "))
      reportedNs = std::atoll(line + std::strlen("probe first_frame "));
    if (reportedNs) lagMs.push_back(static_cast<double>(frame.firstFrameNs - reportedNs) / 1e6);
  }
  bench::Figures("startup.method_check.watcher_minus_own_report", bench::Summarise(lagMs), "ms");
}

} // namespace

int main() {
  const std::filesystem::path assets = WIDOKAN_ASSETS_DIR;
  for (const char* name : {"tekstura1.bmp", "tekstura2.bmp", "tekstura3.bmp"}) {
    if (!std::filesystem::exists(assets / name)) {
      std::printf("%s is missing from %s: the demo would stop at a message box\n", name,
                  assets.c_str());
      return 1;
    }
  }
  auto watch = bench::FirstFrameWatch::Open();
  if (!watch) return 1;
  std::printf("Start-up, real demo binary (run from %s) against a bare Qt 6 GL window;\n"
              "%d interleaved rounds per shader-cache state, times from spawn to the first\n"
              "damage of the program's window on the X server.\n",
              assets.c_str(), kRounds);

  bench::ChildOptions demoRun, bareRun;
  demoRun.program = WIDOKAN_DEMO_BINARY;
  demoRun.workingDirectory = assets.string();
  bareRun.program = WIDOKAN_BARE_WINDOW;
  bench::MeasuredProgram demo("demo", demoRun), bare("bare_window", bareRun);

  CheckMethod(*watch, bare.options);
  const bool warmFine = MeasureState(*watch, demo, bare, "warm", std::nullopt);
  const bool coldFine = MeasureState(*watch, demo, bare, "cold", "true");
  return warmFine && coldFine ? 0 : 1;
}
