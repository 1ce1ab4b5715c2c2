// FTGL as the peer: FTBitmapFont and FTExtrudeFont, depth 0.2 em, display lists on. FTGL makes
// a glyph on first use, so Advance over all 256 characters forces every one before the clock
// stops.
#include "FtglPeer.h"

#include <FTGL/ftgl.h>
#include <GL/gl.h>

#include <chrono>
#include <memory>

namespace {

constexpr unsigned kOutlineSize = 72; // FTGL units per em for the extruded fonts

double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

std::unique_ptr<FTFont> MakeFont(const PeerFace& face) {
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
  return font->Error() == 0 ? std::move(font) : nullptr;
}

} // namespace

PeerFigures RunPeer(const std::vector<PeerFace>& faces, const std::vector<PeerLine>& lines,
                    const std::vector<wchar_t>& unicodeOfCode) {
  PeerFigures figures;
  auto start = std::chrono::steady_clock::now();
  std::vector<std::unique_ptr<FTFont>> fonts;
  for (const PeerFace& face : faces) {
    fonts.push_back(MakeFont(face));
    if (!fonts.back()) return figures;
    fonts.back()->Advance(unicodeOfCode.data(), static_cast<int>(unicodeOfCode.size()));
  }
  glFinish();
  figures.buildSeconds = Seconds(start);

  start = std::chrono::steady_clock::now();
  for (const PeerLine& line : lines) {
    std::wstring text;
    for (unsigned char c : line.text)
      text.push_back(unicodeOfCode[c]);
    if (faces[line.face].extruded) {
      glPushMatrix();
      glTranslatef(line.x, line.y, line.z);
      glScalef(1.0f / kOutlineSize, 1.0f / kOutlineSize, 1.0f / kOutlineSize);
      fonts[line.face]->Render(text.c_str());
      glPopMatrix();
    } else {
      glRasterPos3f(line.x, line.y, line.z);
      fonts[line.face]->Render(text.c_str());
    }
  }
  glFinish();
  figures.drawSeconds = Seconds(start);
  figures.ok = true;
  return figures;
}
