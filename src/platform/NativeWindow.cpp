/*
 * Turns Qt events into Windows-style messages for one form. The event override passes keys, mouse
 * and wheel to handlers that convert them to Win32 codes and device pixels, and Dispatch hands the
 * resulting message to the form's WndProc under Application->Guarded. Those handlers store the
 * shift state in the form first, so that it is current when WndProc runs. Resize and expose events
 * also drive a one-time fit of the window to the form's outer bounds, which has to wait until the
 * frame margins are known.
 */
#include "NativeWindow.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QResizeEvent>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// Rounds to the nearest pixel, halves away from zero: 101 logical units at ratio 1.5 are 151.5 and
// give 152. Sizes use this; mouse positions are floored instead.
int ToDevicePixels(qreal logical, qreal ratio) {
  return static_cast<int>(std::lround(logical * ratio));
}

// Covers the keyboard modifiers only; held mouse buttons travel in the message flags.
TShiftState ShiftStateOf(Qt::KeyboardModifiers modifiers) {
  unsigned bits = 0;
  if (modifiers & Qt::ShiftModifier) bits |= TShiftState::ssShift;
  if (modifiers & Qt::AltModifier) bits |= TShiftState::ssAlt;
  if (modifiers & Qt::ControlModifier) bits |= TShiftState::ssCtrl;
  return TShiftState(bits);
}

// Alt has no flag here, so a mouse message conveys it only through the form's shift state.
WPARAM MouseFlagsOf(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers) {
  WPARAM flags = 0;
  if (buttons & Qt::LeftButton) flags |= MK_LBUTTON;
  if (buttons & Qt::RightButton) flags |= MK_RBUTTON;
  if (buttons & Qt::MiddleButton) flags |= MK_MBUTTON;
  if (buttons & Qt::XButton1) flags |= MK_XBUTTON1;
  if (buttons & Qt::XButton2) flags |= MK_XBUTTON2;
  if (modifiers & Qt::ShiftModifier) flags |= MK_SHIFT;
  if (modifiers & Qt::ControlModifier) flags |= MK_CONTROL;
  return flags;
}

// X11 keysyms, as nativeVirtualKey() reports them on xcb.
WORD VirtualKeyOfKeysym(quint32 keysym) {
  // A virtual key names the key and not the character, so 'q' and 'Q' both give 'Q'.
  if (keysym >= 'a' && keysym <= 'z') return static_cast<WORD>(keysym - 'a' + 'A');
  if (keysym >= 'A' && keysym <= 'Z') return static_cast<WORD>(keysym);
  if (keysym >= '0' && keysym <= '9') return static_cast<WORD>(keysym);
  // The keypad digits are consecutive in both numberings, so the offset carries over: 0xffb7 gives
  // VK_NUMPAD0 + 7.
  if (keysym >= 0xffb0 && keysym <= 0xffb9)
    return static_cast<WORD>(VK_NUMPAD0 + (keysym - 0xffb0));
  // F1 to F12 in the same way: 0xffc9 is eleven past 0xffbe and gives VK_F1 + 11.
  if (keysym >= 0xffbe && keysym <= 0xffc9) return static_cast<WORD>(VK_F1 + (keysym - 0xffbe));
  switch (keysym) {
  // The digit row with Shift held on a US layout: the key is still the digit.
  case ')': return '0';
  case '!': return '1';
  case '@': return '2';
  case '#': return '3';
  case '$': return '4';
  case '%': return '5';
  case '^': return '6';
  case '&': return '7';
  case '*': return '8';
  case '(': return '9';
  case '=':
  case '+': return VK_OEM_PLUS;
  case '-':
  case '_': return VK_OEM_MINUS;
  case ' ': return VK_SPACE;
  case 0xff08: return VK_BACK;
  case 0xff09: return VK_TAB;
  case 0xff0d:
  case 0xff8d: return VK_RETURN;
  case 0xff1b: return VK_ESCAPE;
  case 0xff51: return VK_LEFT;
  case 0xff52: return VK_UP;
  case 0xff53: return VK_RIGHT;
  case 0xff54: return VK_DOWN;
  case 0xffab: return VK_ADD;
  case 0xffad: return VK_SUBTRACT;
  // The left and right keys of a modifier pair share one code.
  case 0xffe1:
  case 0xffe2: return VK_SHIFT;
  case 0xffe3:
  case 0xffe4: return VK_CONTROL;
  case 0xffe9:
  case 0xffea: return VK_MENU;
  default: return 0;
  }
}

// Where the platform gives no keysym, the toolkit's key code serves.
WORD VirtualKeyOfQtKey(int key, bool keypad) {
  if (key >= Qt::Key_A && key <= Qt::Key_Z) return static_cast<WORD>('A' + (key - Qt::Key_A));
  // Qt uses one key code for a digit wherever it is typed, so the keypad flag decides: Key_7 gives
  // VK_NUMPAD0 + 7 with it and '7' without.
  if (key >= Qt::Key_0 && key <= Qt::Key_9)
    return static_cast<WORD>(keypad ? VK_NUMPAD0 + (key - Qt::Key_0) : '0' + (key - Qt::Key_0));
  if (key >= Qt::Key_F1 && key <= Qt::Key_F12) return static_cast<WORD>(VK_F1 + (key - Qt::Key_F1));
  switch (key) {
  case Qt::Key_Equal:
  case Qt::Key_Plus: return keypad ? VK_ADD : VK_OEM_PLUS;
  case Qt::Key_Minus:
  case Qt::Key_Underscore: return keypad ? VK_SUBTRACT : VK_OEM_MINUS;
  case Qt::Key_Space: return VK_SPACE;
  case Qt::Key_Backspace: return VK_BACK;
  case Qt::Key_Tab: return VK_TAB;
  case Qt::Key_Return:
  case Qt::Key_Enter: return VK_RETURN;
  case Qt::Key_Escape: return VK_ESCAPE;
  case Qt::Key_Left: return VK_LEFT;
  case Qt::Key_Up: return VK_UP;
  case Qt::Key_Right: return VK_RIGHT;
  case Qt::Key_Down: return VK_DOWN;
  case Qt::Key_Shift: return VK_SHIFT;
  case Qt::Key_Control: return VK_CONTROL;
  case Qt::Key_Alt: return VK_MENU;
  default: return 0;
  }
}

} // namespace

// The native key is read as a keysym on xcb only, since its meaning depends on the platform. There
// a nonzero keysym is final: if the table lacks it the result is 0, with no second try through the
// Qt key code.
WORD VirtualKeyOf(const QKeyEvent* event) {
  if (const quint32 keysym = event->nativeVirtualKey();
      keysym != 0 && QGuiApplication::platformName() == QLatin1String("xcb")) {
    return VirtualKeyOfKeysym(keysym);
  }
  return VirtualKeyOfQtKey(event->key(), (event->modifiers() & Qt::KeypadModifier) != 0);
}

// A null context, or one without a window, counts as unscaled.
double DevicePixelRatioOf(const DeviceContext* dc) {
  return dc && dc->window ? dc->window->devicePixelRatio() : 1.0;
}

// The surface type has to be set before the native window is created. The back pointer in dc lets
// code that holds only the context reach the window, as DevicePixelRatioOf does.
NativeWindow::NativeWindow(TForm* owner) : form(owner) {
  setSurfaceType(QSurface::OpenGLSurface);
  dc.window = this;
}

void NativeWindow::EnsureCreated() {
  // The handle stays null until the platform window exists, so repeated calls do nothing.
  if (!handle()) create();
}

// The flag is set first, so further calls queue no second close. The queued call runs later from
// the event loop, not inside the caller, and Qt drops it if this object is destroyed before then.
void NativeWindow::OnDestroyedByWindowSystem() {
  if (gone) return;
  gone = true;
  QMetaObject::invokeMethod(
      this, [this] { Dispatch(WM_CLOSE, 0, 0); }, Qt::QueuedConnection);
}

// Runs WndProc synchronously: the form has handled the message, and may have changed the window,
// by the time this returns. The message's result is not passed back.
void NativeWindow::Dispatch(UINT msg, WPARAM wParam, LPARAM lParam) {
  TMessage message;
  message.Msg = msg;
  message.WParam = wParam;
  message.LParam = lParam;
  Application->Guarded([&] { form->WndProc(message); });
}

bool NativeWindow::event(QEvent* event) {
  switch (event->type()) {
  case QEvent::Resize: {
    // The base class goes first, so that Qt's own handling is done before the form reacts.
    QWindow::event(event);
    const qreal ratio = devicePixelRatio();
    const int w = ToDevicePixels(width(), ratio), h = ToDevicePixels(height(), ratio);
    const WPARAM kind = (windowStates() & Qt::WindowMaximized)   ? SIZE_MAXIMIZED
                        : (windowStates() & Qt::WindowMinimized) ? SIZE_MINIMIZED
                                                                 : SIZE_RESTORED;
    Dispatch(WM_SIZE, kind, MakeMouseLParam(w, h));
    FitOuterGeometry();
    return true;
  }
  case QEvent::Expose:
    QWindow::event(event);
    FitOuterGeometry();
    // An expose event also arrives when the window becomes hidden; only a visible one paints.
    if (isExposed()) Dispatch(WM_PAINT, 0, 0);
    return true;
  case QEvent::UpdateRequest:
    if (isExposed()) Dispatch(WM_PAINT, 0, 0);
    return true;
  case QEvent::KeyPress: OnKey(static_cast<QKeyEvent*>(event), WM_KEYDOWN); return true;
  case QEvent::KeyRelease: OnKey(static_cast<QKeyEvent*>(event), WM_KEYUP); return true;
  case QEvent::MouseMove:
  case QEvent::MouseButtonPress:
  case QEvent::MouseButtonRelease:
  case QEvent::MouseButtonDblClick: OnMouse(static_cast<QMouseEvent*>(event)); return true;
  case QEvent::Wheel: OnWheel(static_cast<QWheelEvent*>(event)); return true;
  case QEvent::WindowStateChange:
    QWindow::event(event);
    OnStateChange();
    return true;
  case QEvent::Close:
    // The form's own close sequence decides; the toolkit must not destroy the window.
    event->ignore();
    Dispatch(WM_CLOSE, 0, 0);
    return true;
  default: return QWindow::event(event);
  }
}

void NativeWindow::OnKey(QKeyEvent* event, UINT msg) {
  const WORD key = VirtualKeyOf(event);
  // A key without a virtual code is dropped, and the form's shift state stays as it was.
  if (key == 0) return;
  form->SetCurrentShiftState(ShiftStateOf(event->modifiers()));
  // The 1 is the repeat count; an auto-repeated key arrives as separate events.
  Dispatch(msg, key, 1);
}

void NativeWindow::OnMouse(QMouseEvent* event) {
  const qreal ratio = devicePixelRatio();
  const QPointF p = event->position();
  // Flooring picks the pixel that contains the point, also left of or above the window during a
  // drag: -0.5 becomes -1, where a plain cast would give 0.
  const LPARAM lParam = MakeMouseLParam(static_cast<int>(std::floor(p.x() * ratio)),
                                        static_cast<int>(std::floor(p.y() * ratio)));
  // The buttons held after the event: a press includes its own button, a release no longer does.
  const WPARAM flags = MouseFlagsOf(event->buttons(), event->modifiers());
  form->SetCurrentShiftState(ShiftStateOf(event->modifiers()));
  UINT msg = 0;
  const Qt::MouseButton button = event->button();
  switch (event->type()) {
  case QEvent::MouseMove: msg = WM_MOUSEMOVE; break;
  case QEvent::MouseButtonPress:
    msg = button == Qt::LeftButton     ? WM_LBUTTONDOWN
          : button == Qt::RightButton  ? WM_RBUTTONDOWN
          : button == Qt::MiddleButton ? WM_MBUTTONDOWN
                                       : WM_XBUTTONDOWN;
    break;
  case QEvent::MouseButtonRelease:
    msg = button == Qt::LeftButton     ? WM_LBUTTONUP
          : button == Qt::RightButton  ? WM_RBUTTONUP
          : button == Qt::MiddleButton ? WM_MBUTTONUP
                                       : WM_XBUTTONUP;
    break;
  case QEvent::MouseButtonDblClick:
    msg = button == Qt::LeftButton    ? WM_LBUTTONDBLCLK
          : button == Qt::RightButton ? WM_RBUTTONDBLCLK
                                      : WM_MBUTTONDBLCLK;
    break;
  default: return;
  }
  Dispatch(msg, flags, lParam);
}

void NativeWindow::OnWheel(QWheelEvent* event) {
  // The delta must fit the signed 16-bit half of wParam, hence the clamp.
  const int delta = std::clamp(event->angleDelta().y(), -32768, 32767);
  if (delta == 0) return; // a horizontal wheel
  const qreal ratio = devicePixelRatio();
  // Wheel messages carry screen coordinates, unlike the other mouse messages, which are relative
  // to the client area.
  const QPointF p = event->globalPosition();
  form->SetCurrentShiftState(ShiftStateOf(event->modifiers()));
  Dispatch(WM_MOUSEWHEEL,
           MakeWheelWParam(delta, MouseFlagsOf(event->buttons(), event->modifiers())),
           MakeMouseLParam(static_cast<int>(p.x() * ratio), static_cast<int>(p.y() * ratio)));
}

void NativeWindow::OnStateChange() {
  // The new state is stored before dispatching, so a state change caused by the form's handler is
  // compared with this one. Only transitions send a command: going from maximized to normal gives
  // SC_RESTORE, while a repeated event with the same state gives nothing.
  const Qt::WindowStates previous = std::exchange(lastState_, windowStates());
  const Qt::WindowStates now = lastState_;
  if ((now & Qt::WindowMaximized) && !(previous & Qt::WindowMaximized)) {
    Dispatch(WM_SYSCOMMAND, SC_MAXIMIZE, 0);
  } else if ((now & Qt::WindowMinimized) && !(previous & Qt::WindowMinimized)) {
    Dispatch(WM_SYSCOMMAND, SC_MINIMIZE, 0);
  } else if (!(now & (Qt::WindowMaximized | Qt::WindowMinimized)) &&
             (previous & (Qt::WindowMaximized | Qt::WindowMinimized))) {
    Dispatch(WM_SYSCOMMAND, SC_RESTORE, 0);
  }
}

// The stored bounds are the outer frame. The frame's extents are known only once the window
// manager has framed the window, so the geometry is corrected then, once.
void NativeWindow::FitOuterGeometry() {
  // Returning here leaves the flag unset, so a later resize or expose event tries again.
  if (outerGeometryApplied || !form->FitsOuterFrame() || !isVisible() ||
      windowStates() != Qt::WindowNoState)
    return;
  const QMargins m = frameMargins();
  // All-zero margins are taken to mean that the window is not framed yet.
  if (m.isNull()) return;
  // Set before resizing, because the resize brings another resize event, which calls this method
  // again.
  outerGeometryApplied = true;
  // resize() takes the client size, so the frame is subtracted: a form 800 wide with margins of 4
  // on both sides gets 792. The result is kept at 1 or more.
  resize(std::max(1, form->Width() - m.left() - m.right()),
         std::max(1, form->Height() - m.top() - m.bottom()));
  // This position already includes the frame, so Left and Top need no correction.
  setFramePosition(QPoint(form->Left(), form->Top()));
}
