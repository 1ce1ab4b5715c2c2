// The cost of one frame of an empty scene and of one left-button drag message with its frame.
#include "BenchSupport.h"
#include "ProbeForm.h"

#include <GL/gl.h>

#include <cstdio>
#include <functional>
#include <memory>

namespace {

constexpr int kClientWidth = 640, kClientHeight = 480;
constexpr int kWarmUp = 50, kSamples = 1000;

// Times `step` kSamples times (after kWarmUp untimed calls), running pending events between calls
// outside the timed part so that the window system's queue does not build up.
bench::Summary TimeCalls(const std::function<void(int)>& step) {
  for (int i = 0; i < kWarmUp; ++i)
    step(i);
  std::vector<double> micros;
  micros.reserve(kSamples);
  for (int i = 0; i < kSamples; ++i) {
    const std::int64_t start = bench::MonotonicNs();
    step(i);
    micros.push_back(static_cast<double>(bench::MonotonicNs() - start) / 1e3);
    Application->ProcessMessages();
  }
  return bench::Summarise(std::move(micros));
}

} // namespace

int main() {
  Application->Initialize();
  {
    auto form = Construct<EmptyScene>(Application);
    if (!bench::ShowAndWait(*form, kClientWidth, kClientHeight)) {
      std::printf("the window was not exposed\n");
      Application->Shutdown();
      return 1;
    }
    const auto* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    bench::Note("framework.gl_renderer", renderer ? renderer : "unknown");
    bench::Note("framework.frame.client_size",
                std::to_string(form->ClientWidth()) + "x" + std::to_string(form->ClientHeight()));

    bench::Figures("framework.frame.draw_scene_empty", TimeCalls([&](int) { form->DrawScene(); }),
                   "us");

    // A drag to the left button's rhythm: press once, then moves along a 200-pixel path.
    form->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MakeMouseLParam(100, 100));
    bench::Figures("framework.mouse_move_lbutton", TimeCalls([&](int i) {
                     form->Perform(WM_MOUSEMOVE, MK_LBUTTON,
                                   MakeMouseLParam(100 + i % 200, 100 + i % 50));
                   }),
                   "us");
    form->Perform(WM_LBUTTONUP, 0, MakeMouseLParam(100, 100));
  }
  Application->Shutdown();
  return 0;
}
