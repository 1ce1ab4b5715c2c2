#include "platform/qt/NativeWindow.h"

#include "platform/qt/KeyTranslation.h"

#include <QIcon>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QOpenGLContext>
#include <QOpenGLExtraFunctions>
#include <QPainter>
#include <QPixmap>
#include <QPlatformSurfaceEvent>
#include <QResizeEvent>
#include <QTimerEvent>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <utility>

using namespace widokan;

NativeWindow::NativeWindow(TForm& form) : FormWindow(form) {
  setSurfaceType(QSurface::OpenGLSurface);
}

void NativeWindow::Create() {
  if (!handle()) create();
}

void NativeWindow::SetTitle(const std::string& title) { setTitle(QString::fromStdString(title)); }

void NativeWindow::SetIcon(const char* const* xpm) { setIcon(QIcon(QPixmap(xpm))); }

FormWindow::States NativeWindow::State() const {
  return {.maximized = (windowStates() & Qt::WindowMaximized) != 0,
          .minimized = (windowStates() & Qt::WindowMinimized) != 0};
}

void NativeWindow::SetPixelFormat(const PixelFormat& pixelFormat) {
  QSurfaceFormat format;
  format.setRenderableType(QSurfaceFormat::OpenGL);
  format.setProfile(QSurfaceFormat::CompatibilityProfile);
  format.setRedBufferSize(pixelFormat.channelBits);
  format.setGreenBufferSize(pixelFormat.channelBits);
  format.setBlueBufferSize(pixelFormat.channelBits);
  format.setAlphaBufferSize(pixelFormat.alphaBits);
  format.setDepthBufferSize(pixelFormat.depthBits);
  format.setStencilBufferSize(pixelFormat.stencilBits);
  format.setSwapBehavior(pixelFormat.doubleBuffered ? QSurfaceFormat::DoubleBuffer
                                                    : QSurfaceFormat::SingleBuffer);
  // Frames are paced by the rotation timer and by messages, never by the display's refresh.
  format.setSwapInterval(0);
  setFormat(format);
}

void NativeWindow::LimitSizeTo(int devicePixels) {
  if (devicePixels <= 0 || devicePixels == sizeLimit_) return;
  sizeLimit_ = devicePixels;
  const int logical = std::max(1, static_cast<int>(devicePixels / devicePixelRatio()));
  setMaximumSize(QSize(logical, logical)); // the window manager is told through the size hints
  ClampToSizeLimit();
}

bool NativeWindow::WithinSizeLimit() const {
  if (sizeLimit_ <= 0) return true;
  const qreal ratio = devicePixelRatio();
  return ToDevicePixels(width(), ratio) <= sizeLimit_ &&
         ToDevicePixels(height(), ratio) <= sizeLimit_;
}

// A window made larger than the limit behind the program's back (another client, a window
// manager that ignores the size hints) is asked back within it; true when it was too large.
bool NativeWindow::ClampToSizeLimit() {
  if (WithinSizeLimit()) return false;
  resize(width() > maximumWidth() ? maximumWidth() : width(),
         height() > maximumHeight() ? maximumHeight() : height());
  return true;
}

void NativeWindow::OnDestroyedByWindowSystem() {
  if (gone_) return;
  gone_ = true;
  closeTimer_.start(0, this); // closes from the event loop, not from inside event delivery
}

void NativeWindow::RenewCurrentSurface() {
  QOpenGLContext* current = QOpenGLContext::currentContext();
  if (!current || current->surface() != this || gone_) return;
  // Making that buffer binds a texture and a renderbuffer of the toolkit's in the program's
  // context; the program's own bindings are put back.
  GLint texture = 0, renderbuffer = 0;
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &texture);
  glGetIntegerv(GL_RENDERBUFFER_BINDING, &renderbuffer);
  current->makeCurrent(this);
  glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(texture));
  current->extraFunctions()->glBindRenderbuffer(GL_RENDERBUFFER, static_cast<GLuint>(renderbuffer));
}

void NativeWindow::ShowWithoutRendering() {
  if (blank_) return;
  if (handle()) destroy();
  setSurfaceType(QSurface::RasterSurface);
  blank_ = std::make_unique<QBackingStore>(this);
}

void NativeWindow::PaintBlank() {
  const QRect area(QPoint(), size());
  if (!blank_ || area.isEmpty()) return;
  blank_->resize(area.size());
  blank_->beginPaint(area);
  QPainter painter(blank_->paintDevice());
  painter.fillRect(area, Qt::black);
  painter.end();
  blank_->endPaint();
  blank_->flush(area);
}

void NativeWindow::DispatchPaint() {
  if (!Presentable()) return;
  PaintBlank();
  RenewCurrentSurface();
  Dispatch(WM_PAINT, 0, 0);
}

void NativeWindow::Dispatch(UINT msg, WPARAM wParam, LPARAM lParam) {
  DispatchToForm(Form(), msg, wParam, lParam);
}

bool NativeWindow::event(QEvent* event) {
  if (SendHeldPressBefore(event)) return true;

  switch (event->type()) {
  case QEvent::Resize:
    QWindow::event(event);
    if (ClampToSizeLimit()) return true; // the resize back reports the size
    RenewCurrentSurface();
    DispatchSize();
    FitOuterGeometry();
    EndHoldOnceFitted();
    return true;
  case QEvent::Expose:
    QWindow::event(event);
    BeginFit();
    FitOuterGeometry();
    DispatchPaint();
    EndHoldOnceFitted();
    return true;
  case QEvent::UpdateRequest: DispatchPaint(); return true;
  case QEvent::FocusOut:
    levelThreeHeld_ = false; // its release goes to the window that has the keyboard now
    return QWindow::event(event);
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
  case QEvent::Timer:
    if (static_cast<QTimerEvent*>(event)->timerId() == fitTimer_.timerId()) {
      FitOuterGeometry();
      EndHoldOnceFitted();
      return true;
    }
    if (static_cast<QTimerEvent*>(event)->timerId() != closeTimer_.timerId())
      return QWindow::event(event);
    closeTimer_.stop();
    Dispatch(WM_CLOSE, 0, 0);
    return true;
  case QEvent::Close:
    // The form's own close sequence decides; the toolkit must not destroy the window.
    event->ignore();
    Dispatch(WM_CLOSE, 0, 0);
    return true;
  default: return QWindow::event(event);
  }
}

// The client size in device pixels; while the window is minimised, that of the restored window.
void NativeWindow::DispatchSize() {
  const qreal ratio = devicePixelRatio();
  const int w = ToDevicePixels(width(), ratio), h = ToDevicePixels(height(), ratio);
  const WPARAM kind = (windowStates() & Qt::WindowMaximized)   ? SIZE_MAXIMIZED
                      : (windowStates() & Qt::WindowMinimized) ? SIZE_MINIMIZED
                                                               : SIZE_RESTORED;
  sizeSent_ = size();
  Dispatch(WM_SIZE, kind, MakeMouseLParam(w, h));
}

// The X11 plugin reports a held AltGr (the third-level shift) as the group-switch modifier; the
// Wayland plugin reports no modifier for it at all, so the window follows the key itself.
void NativeWindow::FollowLevelThreeShift(const QKeyEvent& event) {
  constexpr quint32 kIsoLevel3Shift = 0xfe03, kModeSwitch = 0xff7e;
  const quint32 keysym = event.nativeVirtualKey();
  if (keysym == kIsoLevel3Shift || keysym == kModeSwitch)
    levelThreeHeld_ = event.type() == QEvent::KeyPress;
}

Qt::KeyboardModifiers NativeWindow::ModifiersOf(const QInputEvent& event) const {
  return event.modifiers() | (levelThreeHeld_ ? Qt::GroupSwitchModifier : Qt::NoModifier);
}

void NativeWindow::OnKey(QKeyEvent* event, UINT msg) {
  FollowLevelThreeShift(*event);
  Form().SetCurrentShiftState(ShiftStateOf(ModifiersOf(*event)));
  Dispatch(msg, VirtualKeyOf(*event), 1);
}

// Pointer positions are in logical pixels, so that a drag turns and pans the scene as far on a
// scaled screen as on an unscaled one.
void NativeWindow::OnMouse(QMouseEvent* event) {
  const QPointF p = event->position();
  const MouseMessage message{
      MouseMessageOf(event->type(), event->button()),
      MouseFlagsOf(event->buttons(), ModifiersOf(*event)),
      MakeMouseLParam(static_cast<int>(std::floor(p.x())), static_cast<int>(std::floor(p.y()))),
      ShiftStateOf(ModifiersOf(*event))};
  if (message.msg == 0) return;
  switch (event->type()) {
  case QEvent::MouseButtonPress:
    heldPress_ = message;
    heldPressTimer_.start(0, this);
    return;
  case QEvent::MouseButtonDblClick:
    // The press just before it was this double click's: it gives way to the double click.
    DropHeldPress();
    break;
  default: break;
  }
  DispatchMouse(message);
}

void NativeWindow::DispatchMouse(const MouseMessage& message) {
  Form().SetCurrentShiftState(message.shift);
  Dispatch(message.msg, message.flags, message.position);
}

// The toolkit delivers the second press of a double click as a press followed at once by the
// double click. A press is therefore held back until the next event reaches the window, or the
// event loop comes round: a double click replaces it, anything else lets it go out first.
bool NativeWindow::SendHeldPressBefore(QEvent* event) {
  if (!heldPress_ || event->type() == QEvent::MouseButtonDblClick) return false;
  if (event->type() == QEvent::PlatformSurface &&
      static_cast<QPlatformSurfaceEvent*>(event)->surfaceEventType() ==
          QPlatformSurfaceEvent::SurfaceAboutToBeDestroyed) {
    DropHeldPress(); // the window goes away, its press with it
    return false;
  }
  const bool flushTick = event->type() == QEvent::Timer &&
                         static_cast<QTimerEvent*>(event)->timerId() == heldPressTimer_.timerId();
  const MouseMessage press = *heldPress_;
  DropHeldPress();
  DispatchMouse(press);
  return flushTick;
}

void NativeWindow::DropHeldPress() {
  heldPress_.reset();
  heldPressTimer_.stop();
}

void NativeWindow::OnWheel(QWheelEvent* event) {
  // The toolkit turns the vertical wheel into a horizontal one while Alt is held. The wheel's
  // modifiers change nothing about it here, so it is turned back.
  QPoint angle = event->angleDelta();
  if ((event->modifiers() & Qt::AltModifier) && angle.y() == 0) angle = angle.transposed();
  const int delta = std::clamp(angle.y(), -32768, 32767);
  if (delta == 0) return; // a horizontal wheel
  const QPointF p = event->globalPosition();
  Form().SetCurrentShiftState(ShiftStateOf(ModifiersOf(*event)));
  Dispatch(
      WM_MOUSEWHEEL, MakeWheelWParam(delta, MouseFlagsOf(event->buttons(), ModifiersOf(*event))),
      MakeMouseLParam(static_cast<int>(std::floor(p.x())), static_cast<int>(std::floor(p.y()))));
}

void NativeWindow::OnStateChange() {
  const Qt::WindowStates previous = std::exchange(lastState_, windowStates());
  const Qt::WindowStates now = lastState_;
  // Minimising and restoring keep the window's size, so the toolkit sends no resize; the window
  // procedure gets a size message each time all the same, before the command's notice.
  if ((now & Qt::WindowMinimized) != (previous & Qt::WindowMinimized)) DispatchSize();
  if ((now & Qt::WindowMaximized) && !(previous & Qt::WindowMaximized)) {
    Dispatch(WM_SYSCOMMAND, SC_MAXIMIZE, 0);
  } else if ((now & Qt::WindowMinimized) && !(previous & Qt::WindowMinimized)) {
    Dispatch(WM_SYSCOMMAND, SC_MINIMIZE, 0);
  } else if (!(now & (Qt::WindowMaximized | Qt::WindowMinimized)) &&
             (previous & (Qt::WindowMaximized | Qt::WindowMinimized))) {
    Dispatch(WM_SYSCOMMAND, SC_RESTORE, 0);
  }
}

// The stored bounds are the outer frame, whose extents are known only once the window manager
// has framed the window, and the client is resized to fit then. Where the frame is known at the
// first expose (as a window manager that frames windows before it maps them makes it), frames
// wait for the resize that follows (the toolkit reports the size asked for at once, the resize
// event sends it), half a second at most, so that the first picture on the screen does not jump.
// A frame that comes later is still fitted, for some seconds after the first expose.
void NativeWindow::BeginFit() {
  if (fitBegun_ || !isExposed()) return;
  fitBegun_ = true;
  if (!Form().FitsOuterFrame() || windowStates() != Qt::WindowNoState) return;
  fitUntil_.setRemainingTime(5000);
  fitTimer_.start(10, this);
}

void NativeWindow::FitOuterGeometry() {
  if (!fitBegun_ || outerGeometryApplied_ || !Form().FitsOuterFrame() || !isVisible() ||
      windowStates() != Qt::WindowNoState)
    return;
  // Before the window manager has framed the window the toolkit may report the difference
  // between two sizes asked for as a frame, negative too.
  const QMargins m = frameMargins();
  if (m.isNull() || m.left() < 0 || m.right() < 0 || m.top() < 0 || m.bottom() < 0) return;
  outerGeometryApplied_ = true;
  fittedSize_ = QSize(std::max(1, Form().Width() - m.left() - m.right()),
                      std::max(1, Form().Height() - m.top() - m.bottom()));
  if (fittedSize_ != sizeSent_) {
    holdingFrames_ = true;
    holdUntil_.setRemainingTime(500);
    fitTimer_.start(10, this);
  }
  resize(fittedSize_);
  setFramePosition(QPoint(Form().Left(), Form().Top()));
}

void NativeWindow::EndHoldOnceFitted() {
  if (holdingFrames_ && (sizeSent_ == fittedSize_ || holdUntil_.hasExpired())) {
    holdingFrames_ = false;
    DispatchPaint();
  }
  if (!holdingFrames_ && (outerGeometryApplied_ || fitUntil_.hasExpired())) fitTimer_.stop();
}
