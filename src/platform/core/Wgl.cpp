#include "platform/Wgl.h"

#include "platform/core/Backend.h"
#include "platform/core/GraphicsFaults.h"

#include <GL/glu.h>

#include <algorithm>
#include <memory>

using namespace widokan;

double widokan::DevicePixelRatioOf(const DeviceContext* dc) {
  return dc && dc->window ? dc->window->DevicePixelRatio() : 1.0;
}

namespace {

// A window system may give a surface alpha that the pixel format did not ask for (EGL on Wayland
// does), and a compositor that blends would then show the desktop through every pixel cleared to
// alpha 0. Such a frame is made opaque just before it is presented: what GL reads back until the
// swap stays what the program drew.
void MakeFrameOpaque(const DeviceContext& dc, const RenderingContext& context) {
  if (dc.chosenFormat.alphaBits > 0 || context.AlphaBits() <= 0) return;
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

  PixelFormat& format = dc->chosenFormat;
  format.channelBits = pfd->cColorBits >= 24 ? 8 : pfd->cColorBits >= 15 ? 5 : 4;
  format.alphaBits = pfd->cAlphaBits;
  format.depthBits = pfd->cDepthBits;
  format.stencilBits = pfd->cStencilBits;
  format.doubleBuffered = (pfd->dwFlags & PFD_DOUBLEBUFFER) != 0;
  dc->formatChosen = true;
  return 1;
}

BOOL SetPixelFormat(HDC dc, int format, const PIXELFORMATDESCRIPTOR* pfd) {
  // A window's pixel format can be set only once, before its native window exists.
  if (!dc || !pfd || format != 1 || !dc->formatChosen || dc->formatSet) return FALSE;
  if (dc->window->Created()) return FALSE;
  dc->window->SetPixelFormat(dc->chosenFormat);
  dc->window->Create();
  dc->formatSet = true;
  return TRUE;
}

HGLRC wglCreateContext(HDC dc) {
  if (!dc) return nullptr;
  // As on any window system, a context needs the window's pixel format to be set first.
  std::unique_ptr<RenderingContext> rc;
  if (dc->formatSet && !GraphicsFaults().CreateContext)
    rc = backend::CreateRenderingContext(*dc->window);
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
    backend::ReleaseCurrentContext();
    return TRUE;
  }
  if (!dc || GraphicsFaults().MakeCurrent) return FALSE;
  dc->window->Create();
  if (!rc->MakeCurrent(*dc->window)) return FALSE;
  dc->window->LimitSizeTo(RenderableSide());
  return TRUE;
}

BOOL wglDeleteContext(HGLRC rc) {
  if (!rc) return FALSE;
  if (backend::CurrentRenderingContext() == rc) rc->DoneCurrent();
  delete rc;
  return TRUE;
}

BOOL SwapBuffers(HDC dc) {
  if (!dc || dc->window->Gone() || !dc->window->Exposed()) return FALSE;
  RenderingContext* current = backend::CurrentRenderingContext();
  if (!current || !current->CurrentOn(*dc->window)) return FALSE;
  MakeFrameOpaque(*dc, *current);
  current->SwapBuffers(*dc->window);
  return TRUE;
}

// GLU's mipmap builder asks the current context for its limits and extensions, and reads a null
// string when there is none; like every GL call, it has no effect without a current context here.
GLint GuardedBuild2DMipmaps(GLenum target, GLint internalFormat, GLsizei width, GLsizei height,
                            GLenum format, GLenum type, const void* data) {
  if (!backend::AnyContextCurrent()) return GLU_INVALID_OPERATION;
  return gluBuild2DMipmaps(target, internalFormat, width, height, format, type, data);
}
