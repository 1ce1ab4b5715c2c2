// The real demo binary against the same scene written directly on Qt 6 and FTGL
// (probe_hand_written_scene), fresh processes interleaved in one run: start to the first frame
// with a warm and with a cold shader cache and the peak memory at that frame (also against the
// hand-written scene making all its glyphs up front, as the demo's font blocks do), the cost of
// one frame, and the CPU share while spinning at 100 Hz. Prints each figure and each ratio
// demo / hand-written beside its goal.
#include "BenchSupport.h"
#include "FirstFrameWatch.h"
#include "WatchedRuns.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>

#include <unistd.h>

namespace {

constexpr int kStartupRounds = 15;
constexpr int kLingerMs = 300;
constexpr int kFrameRounds = 6, kFramesPerRound = 300;
constexpr int kSpinRounds = 3, kSpinWarmUpMs = 1000, kSpinWindowMs = 5000;

struct Programs {
  bench::MeasuredProgram demo, hand, handAllGlyphs;
};

// Per shader-cache state: one unmeasured run of each (warm only), then rounds of the three in a
// rotating order, so that none always follows another.
bool MeasureStartup(bench::FirstFrameWatch& watch, Programs& p, const char* state,
                    std::optional<std::string> cacheDisabled) {
  bench::MeasuredProgram* order[3] = {&p.demo, &p.hand, &p.handAllGlyphs};
  for (bench::MeasuredProgram* program : order) {
    program->options.environment = {{"MESA_SHADER_CACHE_DISABLE", cacheDisabled}};
    program->series.clear();
    program->failures = 0;
    if (!cacheDisabled) bench::RunToFirstFrame(watch, program->options, nullptr, kLingerMs);
  }
  for (int round = 0; round < kStartupRounds; ++round)
    for (int k = 0; k < 3; ++k) {
      bench::MeasuredProgram& program = *order[(round + k) % 3];
      bench::RunToFirstFrame(watch, program.options, &program, kLingerMs);
    }
  const std::string prefix = std::string("startup.") + state;
  for (bench::MeasuredProgram* program : order)
    program->Print(prefix);
  const bool warm = !cacheDisabled;
  bench::RatioFigure(prefix + ".first_frame_ratio", p.demo.Median("first_frame"),
                     p.hand.Median("first_frame"), "<= 1.1");
  bench::RatioFigure(prefix + ".first_frame_ratio_to_all_glyphs", p.demo.Median("first_frame"),
                     p.handAllGlyphs.Median("first_frame"), warm ? "<= 0.75" : "");
  bench::RatioFigure(prefix + ".peak_rss_ratio", p.demo.Median("peak_rss_at_first_frame"),
                     p.hand.Median("peak_rss_at_first_frame"), warm ? "<= 1.05" : "");
  bench::RatioFigure(prefix + ".peak_rss_ratio_to_all_glyphs",
                     p.demo.Median("peak_rss_at_first_frame"),
                     p.handAllGlyphs.Median("peak_rss_at_first_frame"), "");
  return p.demo.failures + p.hand.failures + p.handAllGlyphs.failures == 0;
}

// One run of a program that times its own frames and prints "frame_us <median>".
bool TimeFrames(const bench::ChildOptions& options, bench::MeasuredProgram& into) {
  int fds[2];
  if (pipe(fds) != 0) return false;
  const pid_t pid = bench::SpawnChild(options, fds[1]);
  close(fds[1]);
  std::string output;
  char buffer[512];
  for (ssize_t n; pid >= 0 && (n = read(fds[0], buffer, sizeof buffer)) > 0;)
    output.append(buffer, static_cast<std::size_t>(n));
  close(fds[0]);
  const int exitCode = pid >= 0 ? bench::ReapChild(pid, 30000) : -1;
  const std::size_t at = output.find("frame_us ");
  if (exitCode != 0 || at == std::string::npos) {
    std::printf("  %s: exit code %d, no frame time\n", options.program.c_str(), exitCode);
    ++into.failures;
    return false;
  }
  into.Add("frame", "us", std::atof(output.c_str() + at + std::strlen("frame_us ")));
  return true;
}

bool MeasureFrames(Programs& p) {
  bench::ChildOptions demo;
  demo.program = WIDOKAN_DEMO_FRAME_PROBE;
  demo.args = {"--time-frames", std::to_string(kFramesPerRound)};
  bench::ChildOptions hand = p.hand.options;
  hand.args = demo.args;
  bench::MeasuredProgram demoFrames("demo", demo), handFrames("hand_written", hand);
  for (int round = 0; round < kFrameRounds; ++round) {
    TimeFrames(round % 2 ? hand : demo, round % 2 ? handFrames : demoFrames);
    TimeFrames(round % 2 ? demo : hand, round % 2 ? demoFrames : handFrames);
  }
  demoFrames.Print("frame");
  handFrames.Print("frame");
  bench::RatioFigure("frame.ratio", demoFrames.Median("frame"), handFrames.Median("frame"),
                     "<= 0.95");
  return demoFrames.failures + handFrames.failures == 0;
}

bool MeasureSpinning(bench::FirstFrameWatch& watch, Programs& p) {
  for (bench::MeasuredProgram* program : {&p.demo, &p.hand}) {
    program->options.environment.clear();
    program->series.clear();
    program->failures = 0;
  }
  for (int round = 0; round < kSpinRounds; ++round) {
    bench::RunSpinning(watch, round % 2 ? p.hand : p.demo, kSpinWarmUpMs, kSpinWindowMs);
    bench::RunSpinning(watch, round % 2 ? p.demo : p.hand, kSpinWarmUpMs, kSpinWindowMs);
  }
  p.demo.Print("running");
  p.hand.Print("running");
  bench::RatioFigure("running.cpu_share_ratio", p.demo.Median("cpu_share"),
                     p.hand.Median("cpu_share"), "<= 0.95");
  return p.demo.failures + p.hand.failures == 0;
}

} // namespace

int main() {
  const std::filesystem::path assets = WIDOKAN_ASSETS_DIR;
  if (!std::filesystem::exists(assets / "tekstura1.bmp")) {
    std::printf("the textures are missing from %s\n", assets.c_str());
    return 1;
  }
  auto watch = bench::FirstFrameWatch::Open();
  if (!watch) return 1;
  double load[3] = {};
  if (getloadavg(load, 3) == 3)
    std::printf("load average before the run: %.2f %.2f %.2f (%ld cores)\n", load[0], load[1],
                load[2], sysconf(_SC_NPROCESSORS_ONLN));
  std::printf("The demo binary against the hand-written Qt 6 + FTGL scene (run from %s):\n"
              "start-up %d rounds per cache state, frames %d rounds of %d, spinning %d rounds of "
              "%d ms; all interleaved.\n",
              assets.c_str(), kStartupRounds, kFrameRounds, kFramesPerRound, kSpinRounds,
              kSpinWindowMs);

  bench::ChildOptions demo, hand;
  demo.program = WIDOKAN_DEMO_BINARY;
  demo.workingDirectory = assets.string();
  hand.program = WIDOKAN_HAND_WRITTEN_SCENE;
  hand.workingDirectory = assets.string();
  bench::ChildOptions handAll = hand;
  handAll.args = {"--all-glyphs"};
  Programs programs{bench::MeasuredProgram("demo", demo),
                    bench::MeasuredProgram("hand_written", hand),
                    bench::MeasuredProgram("hand_written_all_glyphs", handAll)};

  bool fine = MeasureStartup(*watch, programs, "warm", std::nullopt);
  fine = MeasureStartup(*watch, programs, "cold", "true") && fine;
  fine = MeasureFrames(programs) && fine;
  fine = MeasureSpinning(*watch, programs) && fine;
  if (getloadavg(load, 3) == 3)
    std::printf("load average after the run: %.2f %.2f %.2f\n", load[0], load[1], load[2]);
  return fine ? 0 : 1;
}
