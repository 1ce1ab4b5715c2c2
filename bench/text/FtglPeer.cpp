// FTGL as the peer: FTBitmapFont and FTExtrudeFont, depth 0.2 em, display lists on. FTGL makes
// a glyph on first use, so Advance over all 256 characters forces every one.
#include "FtglPeer.h"

#include <FTGL/ftgl.h>
#include <GL/gl.h>

namespace {

constexpr unsigned kOutlineSize = 72; // FTGL units per em for the extruded fonts

std::unique_ptr<FTFont> MakeFont(const PeerFace& face) {
  // The font is made at kOutlineSize units per em, so the depth is 0.2 * 72 = 14.4 units; Draw
  // divides by 72 again, which brings it back to 0.2 em.
  std::unique_ptr<FTFont> font;
  if (face.extruded) {
    font = std::make_unique<FTExtrudeFont>(face.file.c_str());
    font->FaceSize(kOutlineSize);
    font->Depth(0.2f * kOutlineSize);
  } else {
    font = std::make_unique<FTBitmapFont>(face.file.c_str());
    font->FaceSize(static_cast<unsigned>(face.pixelsPerEm));
  }
  font->UseDisplayList(true);
  // A face that failed yields null, and the half-made font is freed on return.
  return font->Error() == 0 ? std::move(font) : nullptr;
}

} // namespace

struct PeerFonts::Fonts {
  std::vector<std::unique_ptr<FTFont>> list;
};

PeerFonts::PeerFonts(std::vector<wchar_t> unicodeOfCode)
    : unicodeOfCode_(std::move(unicodeOfCode)), fonts_(std::make_unique<Fonts>()) {}
PeerFonts::~PeerFonts() = default;

bool PeerFonts::Build(const std::vector<PeerFace>& faces) {
  fonts_->list.clear();
  extruded_.clear();
  for (const PeerFace& face : faces) {
    fonts_->list.push_back(MakeFont(face));
    extruded_.push_back(face.extruded);
    // The failed face stays in the list as a null entry, which Draw would dereference, so Draw
    // must not follow a Build that returned false.
    if (!fonts_->list.back()) return false;
    fonts_->list.back()->Advance(unicodeOfCode_.data(), static_cast<int>(unicodeOfCode_.size()));
  }
  return true;
}

void PeerFonts::Draw(const std::vector<PeerLine>& lines) const {
  for (const PeerLine& line : lines) {
    std::wstring text;
    // The unsigned loop variable keeps codes from 128 up as indices 128 to 255 instead of negative
    // ones.
    for (unsigned char c : line.text)
      text.push_back(unicodeOfCode_[c]);
    FTFont& font = *fonts_->list[line.face];
    if (extruded_[line.face]) {
      glPushMatrix();
      glTranslatef(line.x, line.y, line.z);
      glScalef(1.0f / kOutlineSize, 1.0f / kOutlineSize, 1.0f / kOutlineSize);
      font.Render(text.c_str());
      glPopMatrix();
    } else {
      // Bitmaps are placed by the raster position alone, so no matrix needs saving here.
      glRasterPos3f(line.x, line.y, line.z);
      font.Render(text.c_str());
    }
  }
}
