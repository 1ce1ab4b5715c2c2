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

// The requested font selected into the window's device context for as long as it lives; then
// the previous font is selected again, the font deleted and the device context released.
class SelectedFont {
public:
  SelectedFont(HWND window, HFONT font)
      : window_(window), font_(font), dc_(GetDC(window)), previous_(SelectObject(dc_, font_)) {}
  ~SelectedFont() {
    SelectObject(dc_, previous_);
    DeleteObject(font_);
    ReleaseDC(window_, dc_);
  }
  SelectedFont(const SelectedFont&) = delete;
  SelectedFont& operator=(const SelectedFont&) = delete;
  HDC Dc() const { return dc_; }

private:
  HWND window_;
  HFONT font_;
  HDC dc_;
  HGDIOBJ previous_;
};

// Reserves the block, then converts the codes with the requested font selected.
template <class Convert>
GLuint CreateFontBlock(HWND window, const std::string& faceName, bool bold, bool italic,
                       Convert convert) {
  const GLuint base = glGenLists(kGlyphs);
  const SelectedFont font(window, CreateRequestedFont(faceName, bold, italic));
  convert(font.Dc(), base);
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
