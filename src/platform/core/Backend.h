// What a window-system back-end supplies to the portable part of the platform: the toolkit's
// application object and event loop, timers, the windows behind forms, rendering contexts, the
// desktop, modal boxes and the locale's decimal separator. The portable part (core/) keeps the
// rules (component ownership, the close sequence, Perform, the quit rule, Guarded, dialog routing,
// the pixel-format and context rules); a back-end only carries out what it is asked. Exactly one
// back-end is linked: qt/ for the program, null/ for the logic tests. Private to the platform.
#pragma once

#include "platform/Forms.h"
#include "platform/core/DeviceContext.h"

#include <functional>
#include <memory>
#include <string>

namespace widokan {

// The window behind a form. The back-end's window translates its window system's events into
// window messages and passes each to DispatchToForm (below).
class FormWindow {
public:
  explicit FormWindow(TForm& form) : form_(form) { dc.window = this; }
  FormWindow(const FormWindow&) = delete;
  FormWindow& operator=(const FormWindow&) = delete;
  virtual ~FormWindow() = default;

  TForm& Form() const { return form_; }
  DeviceContext dc; // what GetDC returns for this window

  virtual void SetTitle(const std::string& title) = 0;
  virtual void SetIcon(const char* const* xpm) = 0;
  // Position of the outer frame, and size of the client area, in logical pixels.
  virtual void Move(int left, int top) = 0;
  virtual void Resize(int width, int height) = 0;
  virtual int Width() const = 0;
  virtual int Height() const = 0;
  // Device pixels per logical pixel (2 on a screen scaled to 200 %).
  virtual double DevicePixelRatio() const = 0;

  // Creates the native window if it does not exist yet; true once it exists.
  virtual void Create() = 0;
  virtual bool Created() const = 0;
  virtual void Show() = 0;
  virtual void Hide() = 0;
  virtual bool Visible() const = 0;
  // Mapped, and its frames can be presented.
  virtual bool Exposed() const = 0;
  // Exposed and past the wait for the client size that the outer bounds give.
  virtual bool Presentable() const = 0;
  // Destroyed by another client: nothing more is drawn to it.
  virtual bool Gone() const = 0;

  struct States {
    bool maximized = false, minimized = false;
  };
  virtual States State() const = 0;
  virtual void ShowMaximized() = 0;
  virtual void ShowMinimized() = 0;
  virtual void ShowNormal() = 0;

  // The pixel format the window's rendering contexts get; set before the native window exists.
  virtual void SetPixelFormat(const PixelFormat& format) = 0;
  // The largest client area, in device pixels a side, that the rendering context can draw.
  virtual void LimitSizeTo(int devicePixels) = 0;
  virtual bool WithinSizeLimit() const = 0;
  // The window will never have a rendering context: it shows a blank picture.
  virtual void ShowWithoutRendering() = 0;

private:
  TForm& form_;
};

// What the core gives a back-end's window: one window message, passed to the form's WndProc inside
// Application->Guarded, as the window system delivers it.
void DispatchToForm(TForm& form, UINT msg, WPARAM wParam, LPARAM lParam);

// A timer of the GUI thread's loop: the back-end calls the tick it was made with.
class LoopTimer {
public:
  virtual ~LoopTimer() = default;
  virtual void Start(int milliseconds) = 0;
  virtual void Stop() = 0;
  virtual bool Active() const = 0;
};

// The toolkit's application object, from Initialize to Shutdown.
class ToolkitSession {
public:
  virtual ~ToolkitSession() = default;
};

// A rendering context (HGLRC), made for one window's pixel format.
struct RenderingContext {
  RenderingContext() = default;
  RenderingContext(const RenderingContext&) = delete;
  RenderingContext& operator=(const RenderingContext&) = delete;
  virtual ~RenderingContext() = default;
  virtual bool MakeCurrent(FormWindow& window) = 0;
  virtual bool CurrentOn(const FormWindow& window) const = 0;
  virtual void DoneCurrent() = 0;
  // Alpha bits the context's surface really has.
  virtual int AlphaBits() const = 0;
  // Presents the frame drawn into the window's back buffer.
  virtual void SwapBuffers(FormWindow& window) = 0;
};

} // namespace widokan

namespace widokan::backend {

// The back-end's name, as the toolkit's platform plugins are named ("xcb", "wayland", "null").
std::string PlatformName();

// Before the toolkit starts: ends the program with one line and status 1 when no display the
// toolkit would use can be reached, and turns the toolkit's fatal errors into one line too.
void PrepareDisplay();
std::unique_ptr<ToolkitSession> StartSession();
bool SessionStarted();

// Runs the event loop until ExitEventLoop.
void RunEventLoop();
void ExitEventLoop(int exitCode);
// Runs pending events once without blocking; or for the given time.
void ProcessEvents();
void ProcessEventsFor(int milliseconds);

// False where no window of the program can be seen; why, for the line on standard error.
bool WindowsCanBeShown();
std::string WhyWindowsCannotBeShown();
// False when the program could neither show nor draw anything.
bool ProgramCanRun();
// False where windows are never exposed (no window system at all).
bool WindowsCanBeExposed();

std::unique_ptr<FormWindow> CreateFormWindow(TForm& form);
std::unique_ptr<LoopTimer> CreateTimer(std::function<void()> tick);
// A context for the window's pixel format, or null when none can be made.
std::unique_ptr<RenderingContext> CreateRenderingContext(FormWindow& window);
// The context current on this thread that the program made, if any; whether any context is.
RenderingContext* CurrentRenderingContext();
bool AnyContextCurrent();
void ReleaseCurrentContext();

// Size of the whole desktop in logical pixels; 0 by 0 without one.
int DesktopWidth();
int DesktopHeight();

// Shows a modal box and returns when it is dismissed; timers and paints go on behind it.
void ShowModalBox(const TDialogRequest& request, FormWindow* owner);

// The user's locale's decimal separator.
std::string DecimalSeparator();

} // namespace widokan::backend
