// The Qt window behind a TForm. Private to the platform layer.
#pragma once

#include "platform/core/Backend.h"

#include <QBackingStore>
#include <QBasicTimer>
#include <QDeadlineTimer>
#include <QKeyEvent>
#include <QSurfaceFormat>
#include <QWindow>

#include <memory>
#include <optional>

namespace widokan {

// Translates the window system's events into window messages for the form's WndProc.
struct NativeWindow : public QWindow, public FormWindow {
  explicit NativeWindow(TForm& form);

  void SetTitle(const std::string& title) override;
  void SetIcon(const char* const* xpm) override;
  void Move(int left, int top) override { setPosition(left, top); }
  void Resize(int width, int height) override { resize(width, height); }
  int Width() const override { return width(); }
  int Height() const override { return height(); }
  double DevicePixelRatio() const override { return devicePixelRatio(); }
  void Create() override;
  bool Created() const override { return handle() != nullptr; }
  void Show() override { show(); }
  void Hide() override { hide(); }
  bool Visible() const override { return isVisible(); }
  bool Exposed() const override { return isExposed(); }
  // Exposed, and past the wait for the client size that the outer bounds give: frames drawn now
  // are presented.
  bool Presentable() const override { return isExposed() && !holdingFrames_; }
  bool Gone() const override { return gone_; }
  States State() const override;
  void ShowMaximized() override { showMaximized(); }
  void ShowMinimized() override { showMinimized(); }
  void ShowNormal() override { showNormal(); }
  void SetPixelFormat(const PixelFormat& format) override;

  // The native window was destroyed by another client: nothing more is drawn to it, and the
  // form is closed from the event loop as the close command would close it.
  void OnDestroyedByWindowSystem();

  // The largest client area, in device pixels a side, that the rendering context can draw: the
  // window is kept no larger (a software rasteriser's back buffer of a larger one overflows), and
  // nothing is drawn while the window system holds it larger anyway.
  void LimitSizeTo(int devicePixels) override;
  bool WithinSizeLimit() const override;

  // Where the toolkit draws the window's frame itself (Wayland compositors that leave decorations
  // to the client), frames render into an offscreen buffer that the toolkit creates and resizes
  // only while a context is made current. The context current on this window is therefore made
  // current on it again whenever the next frame's buffer may differ: on expose, after a resize and
  // after each buffer swap. It stays the same context on the same window.
  void RenewCurrentSurface();

  // The window will never have a rendering context. A Wayland compositor shows a window only once
  // it has a picture, so it is given a blank one, as the window system gives a window without a
  // context elsewhere.
  void ShowWithoutRendering() override;

protected:
  bool event(QEvent* event) override;

private:
  void Dispatch(UINT msg, WPARAM wParam, LPARAM lParam);
  void DispatchSize();  // WM_SIZE with the window's state and client size
  void DispatchPaint(); // WM_PAINT, while frames are presented
  void OnKey(class QKeyEvent* event, UINT msg);
  void FollowLevelThreeShift(const QKeyEvent& event);
  Qt::KeyboardModifiers ModifiersOf(const QInputEvent& event) const;
  void OnMouse(class QMouseEvent* event);
  struct MouseMessage {
    UINT msg;
    WPARAM flags;
    LPARAM position;
    TShiftState shift;
  };
  void DispatchMouse(const MouseMessage& message);
  bool SendHeldPressBefore(QEvent* event); // true when the event was the held press's timer
  void DropHeldPress();
  void OnWheel(class QWheelEvent* event);
  void OnStateChange();
  void BeginFit();
  void FitOuterGeometry();
  void EndHoldOnceFitted();
  void PaintBlank();
  bool ClampToSizeLimit();
  bool gone_ = false;                              // another client destroyed the native window
  int sizeLimit_ = 0;                              // device pixels a side; 0: none known
  Qt::WindowStates lastState_ = Qt::WindowNoState; // the toolkit reports no reliable old state
  bool levelThreeHeld_ = false;                    // AltGr is down
  std::optional<MouseMessage> heldPress_; // a press that may yet turn out to be a double click
  QBasicTimer heldPressTimer_;            // sends the held press when the event loop comes round
  QBasicTimer closeTimer_;                // closes the form once its native window is gone
  // Fitting the client to the outer bounds, once the window manager's frame is known.
  bool fitBegun_ = false, outerGeometryApplied_ = false, holdingFrames_ = false;
  QSize fittedSize_;                     // the client size asked for, in logical pixels
  QSize sizeSent_;                       // by the last WM_SIZE, in logical pixels
  QBasicTimer fitTimer_;                 // looks for the frame until it is known
  QDeadlineTimer holdUntil_;             // frames are presented at the latest then, fitted or not
  QDeadlineTimer fitUntil_;              // the frame is looked for until then
  std::unique_ptr<QBackingStore> blank_; // the picture of a window without rendering
};

// The Qt window behind a form's window.
inline NativeWindow& NativeWindowOf(FormWindow& window) {
  return static_cast<NativeWindow&>(window);
}
inline const NativeWindow& NativeWindowOf(const FormWindow& window) {
  return static_cast<const NativeWindow&>(window);
}

} // namespace widokan
