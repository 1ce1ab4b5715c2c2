// The cost of one frame of the demo's scene (bitmap and extruded text, two lights, textures).
#include "BenchSupport.h"
#include "Unit1.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>

namespace {

constexpr int kWarmUp = 50, kSamples = 500;

// The demo's form with its own spin stopped: the benchmark turns it a degree a frame instead.
class DemoFrame : public TForm1 {
public:
  explicit DemoFrame(TComponent* Owner) : TForm1(Owner) {}
  void StopSpin() { FRotationTimer->SetEnabled(false); }
  void Turn() {
    FPhi = std::fmod(FPhi + 1.0f, 360.0f);
    FTheta = std::fmod(FTheta + 0.1f, 360.0f);
  }
};

bench::Summary TimeFrames(DemoFrame& form) {
  std::vector<double> micros;
  for (int i = 0; i < kWarmUp + kSamples; ++i) {
    form.Turn();
    const std::int64_t start = bench::MonotonicNs();
    form.DrawScene();
    const std::int64_t end = bench::MonotonicNs();
    if (i >= kWarmUp) micros.push_back(static_cast<double>(end - start) / 1e3);
    Application->ProcessMessages();
  }
  return bench::Summarise(std::move(micros));
}

} // namespace

int main() {
  std::filesystem::current_path(WIDOKAN_ASSETS_DIR); // the form loads its textures from here
  Application->Initialize();
  int status = 0;
  {
    auto form = Construct<DemoFrame>(Application);
    form->StopSpin();
    if (bench::ShowAndWait(*form, 0, 0)) {
      bench::Note("demo.frame.client_size",
                  std::to_string(form->ClientWidth()) + "x" + std::to_string(form->ClientHeight()));
      bench::Figures("demo.frame.draw_scene", TimeFrames(*form), "us");
    } else {
      std::printf("the window was not exposed\n");
      status = 1;
    }
  }
  Application->Shutdown();
  return status;
}
