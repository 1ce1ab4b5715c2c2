#include "Glnapisy.h"

#include "platform/Fonts.h"
#include "platform/Wgl.h"

#include <array>

namespace {

constexpr GLsizei kGlyphs = 256;

HFONT CreateRequestedFont(const std::string& faceName, bool bold, bool italic) {
  return CreateFontA(30, 0, 0, 0, bold ? FW_BOLD : FW_DONTCARE, italic ? TRUE : FALSE, FALSE, FALSE,
                     ANSI_CHARSET, OUT_TT_PRECIS, CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY,
                     DEFAULT_PITCH | FF_DONTCARE, faceName.c_str());
}

// Reserves the block, selects the requested font into the window's device context for the
// conversion, and puts everything back afterwards.
template <class Convert>
GLuint CreateFontBlock(HWND window, const std::string& faceName, bool bold, bool italic,
                       Convert convert) {
  const GLuint base = glGenLists(kGlyphs);
  HFONT font = CreateRequestedFont(faceName, bold, italic);
  HDC dc = GetDC(window);
  HGDIOBJ previous = SelectObject(dc, font);
  convert(dc, base);
  SelectObject(dc, previous);
  DeleteObject(font);
  ReleaseDC(window, dc);
  return base;
}

} // namespace

GLuint CreateBitmapFont(HWND window, const std::string& faceName, bool bold, bool italic) {
  return CreateFontBlock(window, faceName, bold, italic,
                         [](HDC dc, GLuint base) { wglUseFontBitmapsA(dc, 0, kGlyphs, base); });
}

GLuint CreateOutlineFont(HWND window, const std::string& faceName, bool bold, bool italic) {
  return CreateFontBlock(window, faceName, bold, italic, [](HDC dc, GLuint base) {
    std::array<GLYPHMETRICSFLOAT, kGlyphs> metrics{}; // required by the conversion, unused
    wglUseFontOutlinesA(dc, 0, kGlyphs, base, 0.0f, 0.2f, WGL_FONT_POLYGONS, metrics.data());
  });
}

void PrintText(const std::string& text, GLuint base) {
  if (text.empty()) return;
  glPushAttrib(GL_LIST_BIT);
  glListBase(base);
  glCallLists(static_cast<GLsizei>(text.size()), GL_UNSIGNED_BYTE, text.data());
  glPopAttrib();
}
