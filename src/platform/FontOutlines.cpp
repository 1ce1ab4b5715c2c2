// Outline glyph lists: FreeType outlines in design units, meshed by GlyphMesher and compiled as
// lit polygons (or contour lines) that end with the glyph's advance.
#include "DeviceContext.h"
#include "FontFace.h"
#include "GlyphMesh.h"

#include FT_OUTLINE_H

#include <GL/gl.h>

#include <algorithm>
#include <limits>

namespace {

// Compiles one display list per character code. wglUseFontOutlinesA takes the codes one at a time:
// LoadGlyphOutline loads the glyph into the face's slot, FreeType feeds it through the On...
// callbacks into a GlyphOutline, GlyphMesher builds a mesh, and an Emit function records that into
// the open list. Each load overwrites the slot, so the outline is copied out first. Mesh contours
// stay in design units while walls, faces and advances are already in ems, which is why only
// EmitLines and Metrics take a scale.
OutlinePoint ToPoint(const FT_Vector* v) {
  return {static_cast<double>(v->x), static_cast<double>(v->y)};
}

GlyphOutline* Target(void* user) { return static_cast<GlyphOutline*>(user); }

// The callbacks return 0 to let FreeType continue; any other value would abort the decomposition.
int OnMoveTo(const FT_Vector* to, void* user) {
  Target(user)->contours.push_back({ToPoint(to), {}});
  return 0;
}
int AddSegment(void* user, OutlineSegment segment) {
  auto& contours = Target(user)->contours;
  // A segment that arrives before any move gets a contour of its own, since back() on an empty
  // vector is undefined.
  if (contours.empty()) contours.push_back({});
  contours.back().segments.push_back(segment);
  return 0;
}
int OnLineTo(const FT_Vector* to, void* user) {
  return AddSegment(user, {OutlineSegment::Line, {}, ToPoint(to)});
}
int OnConicTo(const FT_Vector* control, const FT_Vector* to, void* user) {
  return AddSegment(user, {OutlineSegment::Conic, {ToPoint(control), {}}, ToPoint(to)});
}
int OnCubicTo(const FT_Vector* c1, const FT_Vector* c2, const FT_Vector* to, void* user) {
  return AddSegment(user, {OutlineSegment::Cubic, {ToPoint(c1), ToPoint(c2)}, ToPoint(to)});
}

void Vertex(const Vec3& v) {
  glVertex3f(static_cast<GLfloat>(v.x), static_cast<GLfloat>(v.y), static_cast<GLfloat>(v.z));
}

// The front face goes last, and every list leaves its normal (0, 0, 1) current: lit geometry
// drawn after the text without a normal of its own (a raster position, say) faces the viewer.
void EmitPolygons(const GlyphMesh& mesh) {
  glBegin(GL_QUADS);
  for (const MeshQuad& q : mesh.walls) {
    glNormal3f(static_cast<GLfloat>(q.normal.x), static_cast<GLfloat>(q.normal.y), 0.0f);
    for (const Vec3& v : q.v)
      Vertex(v);
  }
  glEnd();
  glBegin(GL_TRIANGLES);
  glNormal3f(0, 0, -1);
  for (const MeshTriangle& t : mesh.back)
    for (const Vec3& v : t.v)
      Vertex(v);
  glNormal3f(0, 0, 1);
  for (const MeshTriangle& t : mesh.front)
    for (const Vec3& v : t.v)
      Vertex(v);
  glEnd();
  glNormal3f(0, 0, 1);
}

void EmitLines(const GlyphMesh& mesh, double scale) {
  for (const auto& contour : mesh.contours) {
    // The loop draws the closing edge itself, as the contour does not repeat its first point at
    // the end.
    glBegin(GL_LINE_LOOP);
    for (OutlinePoint p : contour)
      glVertex3d(p.x * scale, p.y * scale, 0);
    glEnd();
  }
}

GLYPHMETRICSFLOAT Metrics(const GlyphMesh& mesh, double scale) {
  GLYPHMETRICSFLOAT m{};
  m.gmfCellIncX = static_cast<FLOAT>(mesh.advanceX);
  m.gmfCellIncY = static_cast<FLOAT>(mesh.advanceY);
  // A glyph without contours, such as a space, keeps its advance and reports a zero box.
  if (mesh.contours.empty()) return m;
  double minX = std::numeric_limits<double>::max(), maxX = -minX, minY = minX, maxY = -minX;
  for (const auto& contour : mesh.contours)
    for (OutlinePoint p : contour) {
      minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
      minY = std::min(minY, p.y), maxY = std::max(maxY, p.y);
    }
  m.gmfBlackBoxX = static_cast<FLOAT>((maxX - minX) * scale);
  m.gmfBlackBoxY = static_cast<FLOAT>((maxY - minY) * scale);
  // The origin is the box's upper left corner. At 1000 units per em, x from 100 to 600 and y from
  // -200 to 700 give a box of 0.5 by 0.9 and an origin of (0.1, 0.7).
  m.gmfptGlyphOrigin = {static_cast<FLOAT>(minX * scale), static_cast<FLOAT>(maxY * scale)};
  return m;
}

} // namespace

GlyphOutline LoadGlyphOutline(HFONT font, DWORD code) {
  GlyphOutline outline;
  if (!font || !font->face) return outline;
  FT_Face face = font->face.get();
  outline.glyphIndex = GlyphIndexOf(*font, code);
  // Unscaled loading keeps points and advances in whole design units, whatever pixel size the face
  // is set to.
  if (FT_Load_Glyph(face, outline.glyphIndex, FT_LOAD_NO_SCALE | FT_LOAD_NO_BITMAP) != 0)
    return outline;
  const FT_GlyphSlot slot = face->glyph;
  outline.unitsPerEm = face->units_per_EM > 0 ? face->units_per_EM : 1;
  outline.advanceX = static_cast<double>(slot->advance.x);
  outline.advanceY = static_cast<double>(slot->advance.y);
  if (slot->format == FT_GLYPH_FORMAT_OUTLINE) {
    outline.fillRule =
        (slot->outline.flags & FT_OUTLINE_EVEN_ODD_FILL) ? FillRule::EvenOdd : FillRule::NonZero;
    const FT_Outline_Funcs funcs{OnMoveTo, OnLineTo, OnConicTo, OnCubicTo, 0, 0};
    // A failed decomposition may leave some contours behind, so a fresh outline is returned
    // instead.
    if (FT_Outline_Decompose(&slot->outline, &funcs, &outline) != 0) return GlyphOutline{};
  }
  outline.loaded = true;
  return outline;
}

BOOL wglUseFontOutlinesA(HDC dc, DWORD first, DWORD count, DWORD listBase, FLOAT deviation,
                         FLOAT extrusion, int format, GLYPHMETRICSFLOAT* metrics) {
  HFONT font = dc ? dc->selectedFont : nullptr;
  const bool usable = font && font->face && FT_IS_SCALABLE(font->face.get());
  const double unitsPerEm = usable ? font->face->units_per_EM : 1.0;
  // The deviation is a fraction of the em; 0 asks for the finest flattening, one design unit.
  const double tolerance = std::max(1.0, static_cast<double>(deviation) * unitsPerEm);
  GlyphMesher mesher;
  for (DWORD i = 0; i < count; ++i) {
    GlyphMesh mesh;
    // The list is compiled even when nothing can be drawn, so an older list under that number is
    // replaced by an empty one.
    glNewList(listBase + i, GL_COMPILE);
    if (usable) {
      const GlyphOutline outline = LoadGlyphOutline(font, first + i);
      if (outline.loaded) {
        mesh = mesher.Build(outline, tolerance, extrusion);
        if (format == WGL_FONT_LINES)
          EmitLines(mesh, 1.0 / unitsPerEm);
        else
          EmitPolygons(mesh);
        // The translation stays on the current matrix, so lists called in sequence set a line of
        // text.
        glTranslated(mesh.advanceX, mesh.advanceY, 0);
      }
    }
    glEndList();
    if (metrics) metrics[i] = Metrics(mesh, 1.0 / unitsPerEm);
  }
  // A single glyph that fails to load does not change the result.
  return usable ? TRUE : FALSE;
}
