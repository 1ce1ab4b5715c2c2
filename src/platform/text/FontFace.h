// The font object behind an HFONT: the request and the FreeType face that backs it. Private to
// the platform layer's font files.
#pragma once

#include "platform/Fonts.h"
#include "platform/text/GlyphMesh.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <functional>
#include <memory>
#include <string>

namespace widokan {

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
  int faceIndex = 0; // of the face within its file
  int cellUnits = 0;
  int pixelsPerEm = 0;
};

// The Unicode character that an ANSI (Windows-1252) code stands for; 0 for the five codes that
// the code page leaves undefined.
char32_t AnsiToUnicode(BYTE code);

// The glyph that a character code shows in the face; 0 (the missing glyph) when it has none.
FT_UInt GlyphIndexOf(const FontObject& font, DWORD code);

// Opens a face file for the font (its size from the font's request); returns why FreeType cannot
// read it (the system's reason when the file cannot be opened), empty on success. Font matching
// ends here; tests use it to back a font with a file of their own.
std::string OpenFontFile(FontObject& font, const std::string& file, int index);

// A face for reading outlines, in a FreeType library of its own (a library and its faces must not
// be used from two threads at once). It is sized so that one design unit is 64 units of 26.6
// fixed point and read unhinted: coordinates come out as design units times 64 exactly, so the
// on-curve points implied halfway between two off-curve points keep their half units.
class OutlineFace {
public:
  OutlineFace(const std::string& file, int index);
  bool Usable() const { return face_ != nullptr; }
  // The glyph's outline in design units; a glyph FreeType rejects keeps its advance.
  GlyphOutline Load(FT_UInt glyph) const;

private:
  std::unique_ptr<FT_LibraryRec_, FtLibraryDeleter> library_; // declared first: goes last
  std::unique_ptr<FT_FaceRec_, FtFaceDeleter> face_;
};

// Failure injection for tests: while set, no meshing thread can make its face and tessellator,
// as when memory runs out. Only in the test-support library; never set in the installed one.
#ifdef WIDOKAN_TEST_SEAMS
bool& GlyphWorkshopsFail();
#else
constexpr bool GlyphWorkshopsFail() { return false; }
#endif

// Threads, the caller's included, that the outline conversion meshes on at most.
constexpr unsigned MaxOutlineThreads = 4;
// Meshing threads that the outline conversion starts besides the calling thread: one fewer than
// the processors this process may run on, up to MaxOutlineThreads in all.
unsigned DefaultOutlineWorkers();
// Meshes the glyphs of codes first .. first + count - 1 on `workers` threads besides the caller,
// one glyph per task, each thread with a face and a tessellator of its own, and hands each mesh
// to `use` on the calling thread in code order (as soon as it and those before it are done).
void MeshGlyphs(const FontObject& font, DWORD first, DWORD count, double tolerance,
                double extrusion, unsigned workers,
                const std::function<void(std::size_t, const GlyphMesh&)>& use);
// wglUseFontOutlinesA for a font object, meshing on `workers` threads besides the caller (0: all
// on the caller). The lists are the same for any number of workers.
BOOL UseFontOutlines(HFONT font, DWORD first, DWORD count, DWORD listBase, FLOAT deviation,
                     FLOAT extrusion, int format, GLYPHMETRICSFLOAT* metrics, unsigned workers);

} // namespace widokan
