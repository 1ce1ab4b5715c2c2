// Bitmap glyph lists: FreeType's 1-bit rendering, compiled with glBitmap.
#include "platform/core/DeviceContext.h"
#include "platform/text/FontFace.h"

#include <GL/gl.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <vector>

using namespace widokan;

namespace {

// Sets the unpack state that tightly packed, most-significant-bit-first rows need, and puts the
// caller's back when done. glBitmap copies its pixels when the list is compiled.
class UnpackForBitmaps {
public:
  UnpackForBitmaps() {
    for (std::size_t i = 0; i < kNames.size(); ++i) {
      glGetIntegerv(kNames[i], &saved_[i]);
      glPixelStorei(kNames[i], kValues[i]);
    }
  }
  ~UnpackForBitmaps() {
    for (std::size_t i = 0; i < kNames.size(); ++i)
      glPixelStorei(kNames[i], saved_[i]);
  }
  UnpackForBitmaps(const UnpackForBitmaps&) = delete;
  UnpackForBitmaps& operator=(const UnpackForBitmaps&) = delete;

private:
  static constexpr std::array<GLenum, 6> kNames{GL_UNPACK_ALIGNMENT, GL_UNPACK_ROW_LENGTH,
                                                GL_UNPACK_SKIP_ROWS, GL_UNPACK_SKIP_PIXELS,
                                                GL_UNPACK_LSB_FIRST, GL_UNPACK_SWAP_BYTES};
  static constexpr std::array<GLint, 6> kValues{1, 0, 0, 0, GL_FALSE, GL_FALSE};
  std::array<GLint, 6> saved_{};
};

// The smallest size not below n (n >= 1) that is not a power of two.
unsigned NonPowerOfTwoAtLeast(unsigned n) {
  if (n == 1) return 3;
  return (n & (n - 1)) != 0 ? n : n + 1;
}

// The rendered glyph as glBitmap rows: bottom row first, one bit per pixel, MSB leftmost. A width
// or height that is a power of two is padded with clear bits by a pixel or two (to the right of
// and above the black box, which keeps its origin), so that every glyph bitmap is of one size
// class: a driver that keeps a listed bitmap as a texture of its own then needs one kind of
// texture sampling for all of them, not one per mix of power-of-two and other sizes.
struct BitmapBits {
  unsigned width = 0, rows = 0;
  std::vector<GLubyte> bits;
};
BitmapBits BitmapRows(const FT_Bitmap& bitmap) {
  const unsigned width = bitmap.width, rows = bitmap.rows;
  BitmapBits out{NonPowerOfTwoAtLeast(width), NonPowerOfTwoAtLeast(rows), {}};
  const unsigned rowBytes = (out.width + 7) / 8;
  out.bits.assign(static_cast<std::size_t>(rowBytes) * out.rows, 0);
  const int pitch = bitmap.pitch;
  const unsigned char* top = pitch >= 0 ? bitmap.buffer : bitmap.buffer - pitch * int(rows - 1);
  for (unsigned r = 0; r < rows; ++r) {
    const unsigned char* src = top + static_cast<std::ptrdiff_t>(r) * pitch;
    GLubyte* dst = out.bits.data() + static_cast<std::size_t>(rows - 1 - r) * rowBytes;
    if (bitmap.pixel_mode == FT_PIXEL_MODE_MONO) {
      std::copy(src, src + (width + 7) / 8, dst);
    } else if (bitmap.pixel_mode == FT_PIXEL_MODE_GRAY) {
      for (unsigned x = 0; x < width; ++x)
        if (src[x] >= 128) dst[x / 8] |= static_cast<GLubyte>(0x80u >> (x % 8));
    }
  }
  return out;
}

void CompileBitmapGlyph(FT_Face face, FT_UInt glyph) {
  if (FT_Load_Glyph(face, glyph, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO) != 0) return;
  const FT_GlyphSlot slot = face->glyph;
  if (slot->format != FT_GLYPH_FORMAT_BITMAP && FT_Render_Glyph(slot, FT_RENDER_MODE_MONO) != 0)
    return;
  const FT_Bitmap& bitmap = slot->bitmap;
  const auto xmove = static_cast<GLfloat>((slot->advance.x + 32) >> 6);
  if (bitmap.width == 0 || bitmap.rows == 0 || !bitmap.buffer) {
    glBitmap(0, 0, 0, 0, xmove, 0, nullptr);
    return;
  }
  const BitmapBits padded = BitmapRows(bitmap);
  // The box's lower-left corner lies left bearing right of the pen and descent below it.
  const auto xorig = static_cast<GLfloat>(-slot->bitmap_left);
  const auto yorig = static_cast<GLfloat>(static_cast<int>(bitmap.rows) - slot->bitmap_top);
  glBitmap(static_cast<GLsizei>(padded.width), static_cast<GLsizei>(padded.rows), xorig, yorig,
           xmove, 0, padded.bits.data());
}

// Renders a scalable face at its pixel size times the window's device pixel ratio while it lives,
// so that bitmap text keeps its size against the scene on a scaled screen.
class DevicePixelSize {
public:
  DevicePixelSize(FT_Face face, int pixelsPerEm, double ratio)
      : face_(face && FT_IS_SCALABLE(face) && ratio != 1.0 ? face : nullptr),
        pixelsPerEm_(pixelsPerEm) {
    if (face_) FT_Set_Pixel_Sizes(face_, 0, ScaledSize(pixelsPerEm_, ratio));
  }
  ~DevicePixelSize() {
    if (face_) FT_Set_Pixel_Sizes(face_, 0, static_cast<FT_UInt>(pixelsPerEm_));
  }
  DevicePixelSize(const DevicePixelSize&) = delete;
  DevicePixelSize& operator=(const DevicePixelSize&) = delete;

private:
  static FT_UInt ScaledSize(int pixelsPerEm, double ratio) {
    return static_cast<FT_UInt>(std::max(1L, std::lround(pixelsPerEm * ratio)));
  }
  FT_Face face_;
  int pixelsPerEm_;
};

} // namespace

BOOL wglUseFontBitmapsA(HDC dc, DWORD first, DWORD count, DWORD listBase) {
  const FontObject* font = dc ? dc->selectedFont : nullptr;
  FT_Face face = font ? font->face.get() : nullptr;
  UnpackForBitmaps unpack;
  const DevicePixelSize size(face, font ? font->pixelsPerEm : 0, DevicePixelRatioOf(dc));
  for (DWORD i = 0; i < count; ++i) {
    glNewList(listBase + i, GL_COMPILE);
    if (face) CompileBitmapGlyph(face, GlyphIndexOf(*font, first + i));
    glEndList();
  }
  return face ? TRUE : FALSE;
}
