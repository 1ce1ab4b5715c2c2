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

void Send(TForm& form, UINT msg, WPARAM wParam, LPARAM lParam) {
  TMessage message;
  message.Msg = msg;
  message.WParam = wParam;
  message.LParam = lParam;
  form.WndProc(message);
}

LPARAM Point(int x, int y) { return static_cast<LPARAM>((y & 0xFFFF) << 16 | (x & 0xFFFF)); }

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
    Send(*form, WM_LBUTTONDOWN, MK_LBUTTON, Point(100, 100));
    bench::Figures("framework.mouse_move_lbutton", TimeCalls([&](int i) {
                     Send(*form, WM_MOUSEMOVE, MK_LBUTTON, Point(100 + i % 200, 100 + i % 50));
                   }),
                   "us");
    Send(*form, WM_LBUTTONUP, 0, Point(100, 100));
  }
  Application->Shutdown();
  return 0;
}
