// The cost of one frame of the demo's scene (bitmap and extruded text, two lights, textures) on
// the demo's own window, against the least a frame can cost there: clear and swap. With
// "--time-frames N" it times N demo frames alone (after the same warm-up) and prints
// "frame_us <median>", for a benchmark that compares it with another program's frames.
#include "BenchSupport.h"
#include "Unit1.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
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
  // The anchor: a frame that only clears and presents.
  void ClearAndSwap() {
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glFlush();
    SwapBuffers(FDC);
  }
};

double TimeUs(const std::function<void()>& step) {
  const std::int64_t start = bench::MonotonicNs();
  step();
  const double us = static_cast<double>(bench::MonotonicNs() - start) / 1e3;
  Application->ProcessMessages();
  return us;
}

// The demo's frames alone, each turned a degree further, as a probe for another benchmark.
void PrintFrameMedian(DemoFrame& form, int frames) {
  std::vector<double> us;
  for (int i = 0; i < kWarmUp + frames; ++i) {
    form.Turn();
    const double d = TimeUs([&] { form.DrawScene(); });
    if (i >= kWarmUp) us.push_back(d);
  }
  std::printf("frame_us %.1f\n", bench::Summarise(us).median);
}

} // namespace

int main(int argc, char** argv) {
  const int timedFrames =
      argc > 2 && std::strcmp(argv[1], "--time-frames") == 0 ? std::max(1, std::atoi(argv[2])) : 0;
  std::filesystem::current_path(WIDOKAN_ASSETS_DIR); // the form loads its textures from here
  Application->Initialize();
  int status = 0;
  {
    auto form = Construct<DemoFrame>(Application);
    form->StopSpin();
    if (!bench::ShowAndWait(*form, 0, 0)) {
      std::printf("the window was not exposed\n");
      status = 1;
    } else if (timedFrames > 0) {
      PrintFrameMedian(*form, timedFrames);
    } else {
      bench::Note("demo.frame.window_size", std::to_string(form->Width()) + "x" +
                                                std::to_string(form->Height()) + ", client " +
                                                std::to_string(form->ClientWidth()) + "x" +
                                                std::to_string(form->ClientHeight()));
      // The two interleaved, so that both see the same machine.
      std::vector<double> demo, clear;
      for (int i = 0; i < kWarmUp + kSamples; ++i) {
        form->Turn();
        const double d = TimeUs([&] { form->DrawScene(); });
        const double c = TimeUs([&] { form->ClearAndSwap(); });
        if (i < kWarmUp) continue;
        demo.push_back(d);
        clear.push_back(c);
      }
      const bench::Summary d = bench::Summarise(demo), c = bench::Summarise(clear);
      bench::Figures("demo.frame.draw_scene", d, "us");
      bench::Figures("demo.frame.clear_and_swap", c, "us");
      bench::Figure("demo.frame.ratio", d.median / c.median);
    }
  }
  Application->Shutdown();
  return status;
}
