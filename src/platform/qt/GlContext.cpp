// Rendering contexts on Qt: a QOpenGLContext made for the window's surface format.
#include "platform/core/Backend.h"
#include "platform/core/GraphicsFaults.h"
#include "platform/qt/NativeWindow.h"

#include <QOpenGLContext>
#include <QOpenGLExtraFunctions>

#include <memory>

namespace widokan {

namespace {

// Leads from Qt's current context back to the object that wraps it; CurrentRenderingContext reads
// it.
constexpr char kRenderingContextProperty[] = "widokanRenderingContext";

// Wraps one Qt context. Each swap can be bracketed by two copies, window to kept frame and back,
// so that the picture can still be read from the draw buffer afterwards.
class QtRenderingContext final : public RenderingContext {
public:
  bool Create(const QSurfaceFormat& format) {
    // Cast to the base class before it becomes void*, because the reader casts the void* back to
    // exactly that type.
    context_.setProperty(kRenderingContextProperty,
                         QVariant::fromValue<void*>(static_cast<RenderingContext*>(this)));
    // The format takes effect only in create(), so it is set first.
    context_.setFormat(format);
    return context_.create();
  }

  bool MakeCurrent(FormWindow& window) override {
    return context_.makeCurrent(&NativeWindowOf(window));
  }
  bool CurrentOn(const FormWindow& window) const override {
    return context_.surface() == &NativeWindowOf(window);
  }
  void DoneCurrent() override { context_.doneCurrent(); }
  // After create() this is the format actually obtained, which may differ from the one asked for.
  int AlphaBits() const override { return context_.format().alphaBufferSize(); }

  void SwapBuffers(FormWindow& window) override {
    NativeWindow& native = NativeWindowOf(window);
    const qreal ratio = native.devicePixelRatio();
    // Framebuffers are measured in device pixels: a logical width of 801 at ratio 1.25 gives
    // 1001.25, rounded to 1001.
    const int width = qRound(native.width() * ratio), height = qRound(native.height() * ratio);
    const bool keep = FramesKeptAcrossSwaps();
    // Saved before the swap, which leaves the back buffer's contents undefined.
    if (keep) CopyKeptFrame(width, height, true);
    context_.swapBuffers(&native);
    // May make the context current anew, so the copy back waits until after it.
    native.RenewCurrentSurface();
    if (keep) CopyKeptFrame(width, height, false);
  }

private:
  void SizeKeptFrame(QOpenGLExtraFunctions& gl, int width, int height);
  void CopyKeptFrame(int width, int height, bool toKept);

  QOpenGLContext context_;
  // For tests: a copy of the last presented frame, drawn back after each swap.
  GLuint keptFrame_ = 0, keptColour_ = 0;
  // Size of the kept storage in device pixels.
  int keptWidth_ = 0, keptHeight_ = 0;
};

// Gives the context's kept frame the window's size.
void QtRenderingContext::SizeKeptFrame(QOpenGLExtraFunctions& gl, int width, int height) {
  // New storage has undefined contents, so this runs only when saving, just before the frame is
  // overwritten. It leaves the kept frame bound for drawing; CopyKeptFrame restores that binding.
  if (keptFrame_ != 0 && keptWidth_ == width && keptHeight_ == height) return;
  if (keptFrame_ == 0) {
    gl.glGenFramebuffers(1, &keptFrame_);
    gl.glGenRenderbuffers(1, &keptColour_);
  }
  GLint renderbuffer = 0;
  gl.glGetIntegerv(GL_RENDERBUFFER_BINDING, &renderbuffer);
  gl.glBindRenderbuffer(GL_RENDERBUFFER, keptColour_);
  gl.glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
  gl.glBindRenderbuffer(GL_RENDERBUFFER, static_cast<GLuint>(renderbuffer));
  gl.glBindFramebuffer(GL_DRAW_FRAMEBUFFER, keptFrame_);
  gl.glFramebufferRenderbuffer(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER,
                               keptColour_);
  keptWidth_ = width;
  keptHeight_ = height;
}

// Copies the colour of the bound draw framebuffer into the context's kept frame, or back. Either
// is skipped while a framebuffer cannot be drawn or read (a window surface not made yet).
void QtRenderingContext::CopyKeptFrame(int width, int height, bool toKept) {
  // With no kept frame yet, name 0 would select the default framebuffer as the source.
  if (width <= 0 || height <= 0 || (!toKept && keptFrame_ == 0)) return;
  QOpenGLExtraFunctions& gl = *context_.extraFunctions();
  GLint read = 0, draw = 0;
  gl.glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &read);
  gl.glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &draw);
  // Read before SizeKeptFrame changes the draw binding.
  const auto window = static_cast<GLuint>(draw);
  if (toKept) SizeKeptFrame(gl, width, height);
  gl.glBindFramebuffer(GL_READ_FRAMEBUFFER, toKept ? window : keptFrame_);
  gl.glBindFramebuffer(GL_DRAW_FRAMEBUFFER, toKept ? keptFrame_ : window);
  if (gl.glCheckFramebufferStatus(GL_READ_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE &&
      gl.glCheckFramebufferStatus(GL_DRAW_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE &&
      (toKept || (keptWidth_ == width && keptHeight_ == height))) {
    // The scissor test would clip the blit to the program's rectangle.
    const GLboolean scissor = gl.glIsEnabled(GL_SCISSOR_TEST);
    gl.glDisable(GL_SCISSOR_TEST);
    // Equal rectangles, so nothing is scaled; depth and stencil are not kept.
    gl.glBlitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    if (scissor) gl.glEnable(GL_SCISSOR_TEST);
  }
  // Restored even when the blit was skipped.
  gl.glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(read));
  gl.glBindFramebuffer(GL_DRAW_FRAMEBUFFER, window);
}

} // namespace

namespace backend {

std::unique_ptr<RenderingContext> CreateRenderingContext(FormWindow& window) {
  auto rc = std::make_unique<QtRenderingContext>();
  // Null tells the caller that no context could be created.
  if (!rc->Create(NativeWindowOf(window).requestedFormat())) return nullptr;
  return rc;
}

RenderingContext* CurrentRenderingContext() {
  QOpenGLContext* current = QOpenGLContext::currentContext();
  if (!current) return nullptr;
  // A context made elsewhere lacks the property and yields null, although AnyContextCurrent
  // reports true for it.
  return static_cast<RenderingContext*>(
      current->property(kRenderingContextProperty).value<void*>());
}

bool AnyContextCurrent() { return QOpenGLContext::currentContext() != nullptr; }

void ReleaseCurrentContext() {
  if (QOpenGLContext* current = QOpenGLContext::currentContext()) current->doneCurrent();
}

} // namespace backend

} // namespace widokan
