// The null back-end: no window system at all. Windows are never exposed, their rendering contexts
// are made current but reach no GL driver (GL calls have no effect, as without a context), boxes
// go to the report line, and time is the loop's own: it passes only while the program runs the
// loop (ProcessMessagesFor, Run), at once, firing each timer when its time comes. The framework's
// and the units' logic runs on it exactly as on a real window system, without one.
#include "platform/core/Backend.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace widokan {

namespace {

class NullTimer;
class NullRenderingContext;

// The loop's clock and the timers that run on it; the context made current.
struct NullLoop {
  std::int64_t now = 0; // milliseconds since the process began
  std::vector<NullTimer*> timers;
  NullRenderingContext* current = nullptr;
  bool started = false;
  bool exitRequested = false;

  // The active timer due first at or before the given time, if any.
  NullTimer* NextDue(std::int64_t until) const;
  // Fires the timers due up to the given time in order, then sets the clock to it; stops early
  // when the loop is asked to end.
  void RunUntil(std::int64_t until);
};

NullLoop& Loop() {
  static NullLoop loop;
  return loop;
}

class NullTimer final : public LoopTimer {
public:
  explicit NullTimer(std::function<void()> tick) : tick_(std::move(tick)) {
    Loop().timers.push_back(this);
  }
  ~NullTimer() override { std::erase(Loop().timers, this); }
  void Start(int milliseconds) override {
    interval_ = std::max(milliseconds, 0);
    due_ = Loop().now + interval_;
    active_ = true;
  }
  void Stop() override { active_ = false; }
  bool Active() const override { return active_; }
  std::int64_t Due() const { return due_; }

  // Schedules the next tick from this one's due time, then ticks; the tick may destroy the timer.
  void Fire() {
    due_ += std::max(interval_, 1);
    const std::function<void()> tick = tick_;
    tick();
  }

private:
  std::function<void()> tick_;
  int interval_ = 0;
  std::int64_t due_ = 0;
  bool active_ = false;
};

NullTimer* NullLoop::NextDue(std::int64_t until) const {
  NullTimer* next = nullptr;
  for (NullTimer* timer : timers)
    if (timer->Active() && timer->Due() <= until && (!next || timer->Due() < next->Due()))
      next = timer;
  return next;
}

void NullLoop::RunUntil(std::int64_t until) {
  while (!exitRequested) {
    NullTimer* timer = NextDue(until);
    if (!timer) break;
    now = std::max(now, timer->Due());
    timer->Fire();
  }
  now = std::max(now, until);
}

// A context that can be made current on a window and draws nothing.
class NullRenderingContext final : public RenderingContext {
public:
  ~NullRenderingContext() override { DoneCurrent(); }
  bool MakeCurrent(FormWindow& window) override {
    window_ = &window;
    Loop().current = this;
    return true;
  }
  bool CurrentOn(const FormWindow& window) const override {
    return Loop().current == this && window_ == &window;
  }
  void DoneCurrent() override {
    if (Loop().current == this) Loop().current = nullptr;
  }
  int AlphaBits() const override { return 0; }
  void SwapBuffers(FormWindow& /*window*/) override {}

private:
  const FormWindow* window_ = nullptr;
};

class NullSession final : public ToolkitSession {
public:
  NullSession() { Loop().started = true; }
  ~NullSession() override { Loop().started = false; }
};

// A window that exists only as the form's state: it is shown and hidden, but never exposed.
class NullWindow final : public FormWindow {
public:
  using FormWindow::FormWindow;
  void SetTitle(const std::string& /*title*/) override {}
  void SetIcon(const char* const* /*xpm*/) override {}
  void Move(int /*left*/, int /*top*/) override {}
  void Resize(int width, int height) override {
    width_ = std::max(width, 0);
    height_ = std::max(height, 0);
  }
  int Width() const override { return width_; }
  int Height() const override { return height_; }
  double DevicePixelRatio() const override { return 1.0; }
  void Create() override { created_ = true; }
  bool Created() const override { return created_; }
  void Show() override { visible_ = created_ = true; }
  void Hide() override { visible_ = false; }
  bool Visible() const override { return visible_; }
  bool Exposed() const override { return false; }
  bool Presentable() const override { return false; }
  bool Gone() const override { return false; }
  States State() const override { return state_; }
  void ShowMaximized() override {
    Show();
    state_ = {.maximized = true, .minimized = false};
  }
  void ShowMinimized() override {
    Show();
    state_.minimized = true;
  }
  void ShowNormal() override {
    Show();
    state_ = {};
  }
  void SetPixelFormat(const PixelFormat& /*format*/) override {}
  void LimitSizeTo(int /*devicePixels*/) override {}
  bool WithinSizeLimit() const override { return true; }
  void ShowWithoutRendering() override {}

private:
  int width_ = 0, height_ = 0;
  bool created_ = false, visible_ = false;
  States state_;
};

} // namespace

namespace backend {

std::string PlatformName() { return "null"; }

void PrepareDisplay() {}

std::unique_ptr<ToolkitSession> StartSession() { return std::make_unique<NullSession>(); }

bool SessionStarted() { return Loop().started; }

// Runs until the loop is asked to end, or until no timer is left to fire: nothing else can happen
// without a window system, and the loop ends rather than wait for ever.
void RunEventLoop() {
  NullLoop& loop = Loop();
  loop.exitRequested = false;
  while (!loop.exitRequested) {
    NullTimer* timer = loop.NextDue(INT64_MAX);
    if (!timer) break;
    loop.RunUntil(timer->Due());
  }
  loop.exitRequested = false;
}

void ExitEventLoop(int /*exitCode*/) { Loop().exitRequested = true; }

void ProcessEvents() { Loop().RunUntil(Loop().now); }

// A quit asked for inside a nested pump ends Run's loop too, as the toolkit's exit ends every loop.
void ProcessEventsFor(int milliseconds) {
  NullLoop& loop = Loop();
  loop.RunUntil(loop.now + std::max(milliseconds, 0));
}

bool WindowsCanBeShown() { return false; }

std::string WhyWindowsCannotBeShown() { return "the null back-end has no window system"; }

bool ProgramCanRun() { return true; }

bool WindowsCanBeExposed() { return false; }

std::unique_ptr<FormWindow> CreateFormWindow(TForm& form) {
  return std::make_unique<NullWindow>(form);
}

std::unique_ptr<LoopTimer> CreateTimer(std::function<void()> tick) {
  return std::make_unique<NullTimer>(std::move(tick));
}

std::unique_ptr<RenderingContext> CreateRenderingContext(FormWindow& /*window*/) {
  return std::make_unique<NullRenderingContext>();
}

RenderingContext* CurrentRenderingContext() { return Loop().current; }

// No context of a GL driver is ever current here.
bool AnyContextCurrent() { return false; }

void ReleaseCurrentContext() { Loop().current = nullptr; }

// A desktop of one full-HD screen, so that pointer positions unwrap as on a real one.
int DesktopWidth() { return 1920; }

int DesktopHeight() { return 1080; }

void ShowModalBox(const TDialogRequest& /*request*/, FormWindow* /*owner*/) {}

std::string DecimalSeparator() { return "."; }

} // namespace backend

} // namespace widokan
