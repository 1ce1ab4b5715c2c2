#include "Wgl.h"

#include "GraphicsFaults.h"
#include "NativeWindow.h"

#include <QOpenGLContext>
#include <QOpenGLExtraFunctions>

#include <GL/glu.h>

#include <algorithm>
#include <memory>

using namespace widokan;

namespace {
constexpr char kRenderingContextProperty[] = "widokanRenderingContext";
} // namespace

struct widokan::RenderingContext {
  QOpenGLContext context;
  // For tests: a copy of the last presented frame, drawn back after each swap.
  GLuint keptFrame = 0, keptColour = 0;
  int keptWidth = 0, keptHeight = 0;
};

namespace {

RenderingContext* RenderingContextOf(QOpenGLContext& context) {
  return static_cast<RenderingContext*>(context.property(kRenderingContextProperty).value<void*>());
}

// Gives the context's kept frame the window's size.
void SizeKeptFrame(RenderingContext& rc, QOpenGLExtraFunctions& gl, int width, int height) {
  if (rc.keptFrame != 0 && rc.keptWidth == width && rc.keptHeight == height) return;
  if (rc.keptFrame == 0) {
    gl.glGenFramebuffers(1, &rc.keptFrame);
    gl.glGenRenderbuffers(1, &rc.keptColour);
  }
  GLint renderbuffer = 0;
  gl.glGetIntegerv(GL_RENDERBUFFER_BINDING, &renderbuffer);
  gl.glBindRenderbuffer(GL_RENDERBUFFER, rc.keptColour);
  gl.glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
  gl.glBindRenderbuffer(GL_RENDERBUFFER, static_cast<GLuint>(renderbuffer));
  gl.glBindFramebuffer(GL_DRAW_FRAMEBUFFER, rc.keptFrame);
  gl.glFramebufferRenderbuffer(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER,
                               rc.keptColour);
  rc.keptWidth = width;
  rc.keptHeight = height;
}

// Copies the colour of the bound draw framebuffer into the context's kept frame, or back. Either
// is skipped while a framebuffer cannot be drawn or read (a window surface not made yet).
void CopyKeptFrame(RenderingContext& rc, int width, int height, bool toKept) {
  if (width <= 0 || height <= 0 || (!toKept && rc.keptFrame == 0)) return;
  QOpenGLExtraFunctions& gl = *rc.context.extraFunctions();
  GLint read = 0, draw = 0;
  gl.glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &read);
  gl.glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &draw);
  const auto window = static_cast<GLuint>(draw);
  if (toKept) SizeKeptFrame(rc, gl, width, height);
  gl.glBindFramebuffer(GL_READ_FRAMEBUFFER, toKept ? window : rc.keptFrame);
  gl.glBindFramebuffer(GL_DRAW_FRAMEBUFFER, toKept ? rc.keptFrame : window);
  if (gl.glCheckFramebufferStatus(GL_READ_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE &&
      gl.glCheckFramebufferStatus(GL_DRAW_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE &&
      (toKept || (rc.keptWidth == width && rc.keptHeight == height))) {
    const GLboolean scissor = gl.glIsEnabled(GL_SCISSOR_TEST);
    gl.glDisable(GL_SCISSOR_TEST);
    gl.glBlitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    if (scissor) gl.glEnable(GL_SCISSOR_TEST);
  }
  gl.glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(read));
  gl.glBindFramebuffer(GL_DRAW_FRAMEBUFFER, window);
}

// A window system may give a surface alpha that the pixel format did not ask for (EGL on Wayland
// does), and a compositor that blends would then show the desktop through every pixel cleared to
// alpha 0. Such a frame is made opaque just before it is presented: what GL reads back until the
// swap stays what the program drew.
void MakeFrameOpaque(const DeviceContext& dc, QOpenGLContext& context) {
  if (dc.requestedAlphaBits > 0 || context.format().alphaBufferSize() <= 0) return;
  GLboolean mask[4];
  GLfloat clear[4];
  glGetBooleanv(GL_COLOR_WRITEMASK, mask);
  glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
  const GLboolean scissor = glIsEnabled(GL_SCISSOR_TEST);
  glDisable(GL_SCISSOR_TEST);
  glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_TRUE);
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  glClearColor(clear[0], clear[1], clear[2], clear[3]);
  glColorMask(mask[0], mask[1], mask[2], mask[3]);
  if (scissor) glEnable(GL_SCISSOR_TEST);
}

} // namespace

HDC GetDC(HWND window) { return window ? &window->dc : nullptr; }

int ReleaseDC(HWND window, HDC dc) { return window && dc == &window->dc ? 1 : 0; }

int ChoosePixelFormat(HDC dc, const PIXELFORMATDESCRIPTOR* pfd) {
  if (!dc || !pfd || GraphicsFaults().ChoosePixelFormat) return 0;
  constexpr DWORD required = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL;
  if ((pfd->dwFlags & required) != required || pfd->iPixelType != PFD_TYPE_RGBA) return 0;

  QSurfaceFormat format;
  format.setRenderableType(QSurfaceFormat::OpenGL);
  format.setProfile(QSurfaceFormat::CompatibilityProfile);
  const int channel = pfd->cColorBits >= 24 ? 8 : pfd->cColorBits >= 15 ? 5 : 4;
  format.setRedBufferSize(channel);
  format.setGreenBufferSize(channel);
  format.setBlueBufferSize(channel);
  format.setAlphaBufferSize(pfd->cAlphaBits);
  dc->requestedAlphaBits = pfd->cAlphaBits;
  format.setDepthBufferSize(pfd->cDepthBits);
  format.setStencilBufferSize(pfd->cStencilBits);
  format.setSwapBehavior((pfd->dwFlags & PFD_DOUBLEBUFFER) ? QSurfaceFormat::DoubleBuffer
                                                           : QSurfaceFormat::SingleBuffer);
  // Frames are paced by the rotation timer and by messages, never by the display's refresh.
  format.setSwapInterval(0);
  dc->window->candidateFormat = format;
  dc->formatChosen = true;
  return 1;
}

BOOL SetPixelFormat(HDC dc, int format, const PIXELFORMATDESCRIPTOR* pfd) {
  // A window's pixel format can be set only once, before its native window exists.
  if (!dc || !pfd || format != 1 || !dc->formatChosen || dc->formatSet) return FALSE;
  if (dc->window->handle()) return FALSE;
  dc->window->setFormat(dc->window->candidateFormat);
  dc->window->EnsureCreated();
  dc->formatSet = true;
  return TRUE;
}

namespace {

std::unique_ptr<RenderingContext> CreateContextFor(const DeviceContext& dc) {
  // As on any window system, a context needs the window's pixel format to be set first.
  if (!dc.formatSet || GraphicsFaults().CreateContext) return nullptr;
  auto rc = std::make_unique<RenderingContext>();
  rc->context.setProperty(kRenderingContextProperty, QVariant::fromValue<void*>(rc.get()));
  rc->context.setFormat(dc.window->requestedFormat());
  if (!rc->context.create()) return nullptr;
  return rc;
}

} // namespace

HGLRC wglCreateContext(HDC dc) {
  if (!dc) return nullptr;
  auto rc = CreateContextFor(*dc);
  if (!rc) dc->window->ShowWithoutRendering();
  return rc.release(); // owned by the caller until wglDeleteContext
}

namespace {

// The largest square, in pixels a side, that the current context can render into: its viewport
// and renderbuffer limits; 0 when it reports none.
int RenderableSide() {
  constexpr GLenum kMaxRenderbufferSize = 0x84E8; // GL 3.0 and ARB_framebuffer_object
  GLint viewport[2] = {0, 0}, renderbuffer = 0;
  glGetIntegerv(GL_MAX_VIEWPORT_DIMS, viewport);
  glGetIntegerv(kMaxRenderbufferSize, &renderbuffer);
  for (int i = 0; i < 8 && glGetError() != GL_NO_ERROR; ++i) {
  } // an old context knows no renderbuffers: the error is cleared
  int side = std::min(viewport[0], viewport[1]);
  if (renderbuffer > 0) side = side > 0 ? std::min(side, renderbuffer) : renderbuffer;
  return std::max(side, 0);
}

} // namespace

BOOL wglMakeCurrent(HDC dc, HGLRC rc) {
  if (!rc) { // releases the current context, whatever the device context
    if (QOpenGLContext* current = QOpenGLContext::currentContext()) current->doneCurrent();
    return TRUE;
  }
  if (!dc || GraphicsFaults().MakeCurrent) return FALSE;
  dc->window->EnsureCreated();
  if (!rc->context.makeCurrent(dc->window)) return FALSE;
  dc->window->LimitSizeTo(RenderableSide());
  return TRUE;
}

BOOL wglDeleteContext(HGLRC rc) {
  if (!rc) return FALSE;
  if (QOpenGLContext::currentContext() == &rc->context) rc->context.doneCurrent();
  delete rc;
  return TRUE;
}

BOOL SwapBuffers(HDC dc) {
  if (!dc || dc->window->gone || !dc->window->isExposed()) return FALSE;
  QOpenGLContext* current = QOpenGLContext::currentContext();
  if (!current || current->surface() != dc->window) return FALSE;
  MakeFrameOpaque(*dc, *current);
  RenderingContext* rc = FramesKeptAcrossSwaps() ? RenderingContextOf(*current) : nullptr;
  const qreal ratio = dc->window->devicePixelRatio();
  const int width = qRound(dc->window->width() * ratio),
            height = qRound(dc->window->height() * ratio);
  if (rc) CopyKeptFrame(*rc, width, height, true);
  current->swapBuffers(dc->window);
  dc->window->RenewCurrentSurface();
  if (rc) CopyKeptFrame(*rc, width, height, false);
  return TRUE;
}

// GLU's mipmap builder asks the current context for its limits and extensions, and reads a null
// string when there is none; like every GL call, it has no effect without a current context here.
GLint GuardedBuild2DMipmaps(GLenum target, GLint internalFormat, GLsizei width, GLsizei height,
                            GLenum format, GLenum type, const void* data) {
  if (!QOpenGLContext::currentContext()) return GLU_INVALID_OPERATION;
  return gluBuild2DMipmaps(target, internalFormat, width, height, format, type, data);
}
