// A running spin of an empty scene on the real event loop: ticks per second over 5 s against the
// 10 ms timer's 100, the spread of the tick intervals, and the process's CPU time per tick.
#include "BenchSupport.h"
#include "ProbeForm.h"

#include <cmath>
#include <cstdio>
#include <vector>

namespace {

constexpr std::int64_t kWarmUpNs = 500'000'000;
constexpr std::int64_t kWindowNs = 5'000'000'000;
constexpr double kTargetRate = 100.0;

struct SpinResult {
  std::int64_t startNs = 0, endNs = 0, startCpuNs = 0, endCpuNs = 0;
  long ticks = 0, frames = 0;
  std::vector<double> intervalsMs;
  bool finished = false;
};

// Counts the spin's ticks and frames once the window has been exposed for the warm-up time, and
// closes the form after the measured window.
class SpinProbe : public EmptyScene {
public:
  explicit SpinProbe(TComponent* Owner) : EmptyScene(Owner), watchdog_(new TTimer(this)) {
    FRotationTimer->OnTimer = [this](TObject* Sender) {
      OnRotationTimer(Sender);
      OnTick();
    };
    watchdog_->SetInterval(30000);
    watchdog_->OnTimer = [this](TObject*) { Close(); };
  }
  SpinResult* result = nullptr;

  void DrawScene() override {
    EmptyScene::DrawScene();
    if (result && result->startNs) ++result->frames;
  }

private:
  void OnTick() {
    if (!result || result->finished || !Exposed()) return;
    const std::int64_t now = bench::MonotonicNs();
    if (!result->startNs) {
      if (!firstNs_) firstNs_ = now;
      if (now - firstNs_ < kWarmUpNs) return;
      result->startNs = previousNs_ = now;
      result->startCpuNs = bench::ProcessCpuNs();
      return;
    }
    ++result->ticks;
    result->intervalsMs.push_back(static_cast<double>(now - previousNs_) / 1e6);
    previousNs_ = now;
    if (now - result->startNs < kWindowNs) return;
    result->endNs = now;
    result->endCpuNs = bench::ProcessCpuNs();
    result->finished = true;
    Close();
  }

  TTimer* watchdog_; // owned by the form as a component
  std::int64_t firstNs_ = 0, previousNs_ = 0;
};

void Report(const SpinResult& r) {
  const double seconds = static_cast<double>(r.endNs - r.startNs) / 1e9;
  const double rate = static_cast<double>(r.ticks) / seconds;
  bench::Figure("framework.spin.window_s", seconds, "s");
  bench::Note("framework.spin.ticks", std::to_string(r.ticks));
  bench::Figure("framework.spin.ticks_per_s", rate);
  bench::Figure("framework.spin.deviation_pct", 100.0 * (rate - kTargetRate) / kTargetRate);
  bench::Note("framework.spin.within_1pct", std::fabs(rate - kTargetRate) <= 1.0 ? "yes" : "no");
  bench::Figure("framework.spin.frames_per_tick",
                static_cast<double>(r.frames) / static_cast<double>(r.ticks));
  bench::Figures("framework.spin.tick_interval", bench::Summarise(r.intervalsMs), "ms");
  const double cpuNs = static_cast<double>(r.endCpuNs - r.startCpuNs);
  bench::Figure("framework.spin.cpu_per_tick_us", cpuNs / 1e3 / static_cast<double>(r.ticks));
  bench::Figure("framework.spin.cpu_share_pct", 100.0 * cpuNs / 1e9 / seconds);
}

} // namespace

int main() {
  SpinResult result;
  SpinProbe* form = nullptr;
  Application->Initialize();
  Application->CreateForm(form);
  form->result = &result;
  form->StartRotation(10.0f, 1.0f, 0.0f); // no damping: it turns until closed
  Application->Run();
  Application->Shutdown();
  if (!result.finished || result.ticks == 0) {
    std::printf("the spin did not run to the end of the window\n");
    return 1;
  }
  Report(result);
  return 0;
}
