#include "Wgl.h"

#include "GraphicsFaults.h"
#include "NativeWindow.h"

#include <QOpenGLContext>

#include <GL/glu.h>

#include <memory>

using namespace widokan;

struct widokan::RenderingContext {
  QOpenGLContext context;
};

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

HGLRC wglCreateContext(HDC dc) {
  // As on any window system, a context needs the window's pixel format to be set first.
  if (!dc || !dc->formatSet || GraphicsFaults().CreateContext) return nullptr;
  auto rc = std::make_unique<RenderingContext>();
  rc->context.setFormat(dc->window->requestedFormat());
  if (!rc->context.create()) return nullptr;
  return rc.release(); // owned by the caller until wglDeleteContext
}

BOOL wglMakeCurrent(HDC dc, HGLRC rc) {
  if (!rc) { // releases the current context, whatever the device context
    if (QOpenGLContext* current = QOpenGLContext::currentContext()) current->doneCurrent();
    return TRUE;
  }
  if (!dc || GraphicsFaults().MakeCurrent) return FALSE;
  dc->window->EnsureCreated();
  return rc->context.makeCurrent(dc->window) ? TRUE : FALSE;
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
  current->swapBuffers(dc->window);
  return TRUE;
}

// GLU's mipmap builder asks the current context for its limits and extensions, and reads a null
// string when there is none; like every GL call, it has no effect without a current context here.
GLint GuardedBuild2DMipmaps(GLenum target, GLint internalFormat, GLsizei width, GLsizei height,
                            GLenum format, GLenum type, const void* data) {
  if (!QOpenGLContext::currentContext()) return GLU_INVALID_OPERATION;
  return gluBuild2DMipmaps(target, internalFormat, width, height, format, type, data);
}
