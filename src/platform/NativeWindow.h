// The Qt window behind a TForm, and the device context that belongs to it. Private to the
// platform layer.
#pragma once

#include "DeviceContext.h"
#include "Forms.h"

#include <QBasicTimer>
#include <QSurfaceFormat>
#include <QWindow>

#include <optional>

// Translates the window system's events into window messages for the form's WndProc.
struct NativeWindow : public QWindow {
  explicit NativeWindow(TForm* form);

  TForm* form;
  DeviceContext dc;
  QSurfaceFormat candidateFormat; // chosen by ChoosePixelFormat, set by SetPixelFormat
  bool outerGeometryApplied = false;
  bool gone = false; // another client destroyed the native window

  // The native window was destroyed by another client: nothing more is drawn to it, and the
  // form is closed from the event loop as the close command would close it.
  void OnDestroyedByWindowSystem();

  // Creates the native window if it does not exist yet.
  void EnsureCreated();

protected:
  bool event(QEvent* event) override;

private:
  void Dispatch(UINT msg, WPARAM wParam, LPARAM lParam);
  void DispatchSize(); // WM_SIZE with the window's state and client size
  void OnKey(class QKeyEvent* event, UINT msg);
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
  void FitOuterGeometry();
  Qt::WindowStates lastState_ = Qt::WindowNoState; // the toolkit reports no reliable old state
  std::optional<MouseMessage> heldPress_; // a press that may yet turn out to be a double click
  QBasicTimer heldPressTimer_;            // sends the held press when the event loop comes round
  QBasicTimer closeTimer_;                // closes the form once its native window is gone
};
