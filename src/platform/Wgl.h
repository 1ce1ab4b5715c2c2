// Device context, pixel format, rendering context and buffer swap of a form's window.
// A device context belongs to its window; a rendering context is an OpenGL context that, once made
// current, stays current on the GUI thread until it is released.
#pragma once

#include "Api.h"

#include "Types.h"

#include <GL/gl.h>

#include <cstddef>

#pragma GCC visibility push(default)

struct PIXELFORMATDESCRIPTOR {
  WORD nSize;
  WORD nVersion;
  DWORD dwFlags;
  BYTE iPixelType;
  BYTE cColorBits;
  BYTE cRedBits;
  BYTE cRedShift;
  BYTE cGreenBits;
  BYTE cGreenShift;
  BYTE cBlueBits;
  BYTE cBlueShift;
  BYTE cAlphaBits;
  BYTE cAlphaShift;
  BYTE cAccumBits;
  BYTE cAccumRedBits;
  BYTE cAccumGreenBits;
  BYTE cAccumBlueBits;
  BYTE cAccumAlphaBits;
  BYTE cDepthBits;
  BYTE cStencilBits;
  BYTE cAuxBuffers;
  BYTE iLayerType;
  BYTE bReserved;
  DWORD dwLayerMask;
  DWORD dwVisibleMask;
  DWORD dwDamageMask;
};
static_assert(sizeof(PIXELFORMATDESCRIPTOR) == 40);

constexpr DWORD PFD_DOUBLEBUFFER = 0x00000001;
constexpr DWORD PFD_DRAW_TO_WINDOW = 0x00000004;
constexpr DWORD PFD_SUPPORT_OPENGL = 0x00000020;
constexpr BYTE PFD_TYPE_RGBA = 0;
constexpr BYTE PFD_MAIN_PLANE = 0;

HDC GetDC(HWND window);
int ReleaseDC(HWND window, HDC dc);

// Returns a format index (1 or more) matching the descriptor, 0 when none does.
int ChoosePixelFormat(HDC dc, const PIXELFORMATDESCRIPTOR* descriptor);
BOOL SetPixelFormat(HDC dc, int format, const PIXELFORMATDESCRIPTOR* descriptor);

HGLRC wglCreateContext(HDC dc);
// With two nulls, no context is current afterwards.
BOOL wglMakeCurrent(HDC dc, HGLRC context);
BOOL wglDeleteContext(HGLRC context);
// Presents the back buffer; does nothing for a window that is not exposed.
BOOL SwapBuffers(HDC dc);

// gluBuild2DMipmaps on the current rendering context. With no context current it does nothing
// and returns GLU_INVALID_OPERATION, as every GL call has no effect then; GLU's own would read
// the limits of a context that is not there.
GLint GuardedBuild2DMipmaps(GLenum target, GLint internalFormat, GLsizei width, GLsizei height,
                            GLenum format, GLenum type, const void* data);

#pragma GCC visibility pop
