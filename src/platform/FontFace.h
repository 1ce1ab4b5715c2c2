// The font object behind an HFONT: the request and the FreeType face that backs it. Private to
// the platform layer's font files.
#pragma once

#include "Fonts.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <memory>
#include <string>

struct FtLibraryDeleter {
  void operator()(FT_Library library) const { FT_Done_FreeType(library); }
};
struct FtFaceDeleter {
  void operator()(FT_Face face) const { FT_Done_Face(face); }
};

struct FontObject {
  LOGFONTA request;
  // Declared before the face: the face must go first.
  std::unique_ptr<FT_LibraryRec_, FtLibraryDeleter> library;
  std::unique_ptr<FT_FaceRec_, FtFaceDeleter> face; // null when no face backs the font
  std::string family, style, file;
  int cellUnits = 0;
  int pixelsPerEm = 0;
};

// The glyph that a character code shows in the face; 0 (the missing glyph) when it has none.
FT_UInt GlyphIndexOf(const FontObject& font, DWORD code);
