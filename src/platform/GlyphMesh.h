// Glyph outlines and the solid meshes built from them, as plain geometry. The outline conversion
// first builds a GlyphMesh and only then emits it into a display list, so the geometry can be
// checked without OpenGL.
#pragma once

#include "Types.h"

#include <array>
#include <memory>
#include <vector>

struct OutlinePoint {
  double x = 0, y = 0;
};

// One piece of a contour from the previous point to `to`: a straight line, a quadratic (one
// control point) or a cubic Bezier (two control points).
struct OutlineSegment {
  enum Kind { Line, Conic, Cubic } kind = Line;
  std::array<OutlinePoint, 2> control{};
  OutlinePoint to;
};

struct OutlineContour {
  OutlinePoint start;
  std::vector<OutlineSegment> segments; // the contour closes from the last point to `start`
};

enum class FillRule { NonZero, EvenOdd };

// A glyph outline in design units, y up, origin on the baseline.
struct GlyphOutline {
  bool loaded = false;     // false when the glyph could not be read: it draws nothing
  unsigned glyphIndex = 0; // 0 is the font's missing glyph
  std::vector<OutlineContour> contours;
  FillRule fillRule = FillRule::NonZero;
  double advanceX = 0, advanceY = 0;
  double unitsPerEm = 1;
};

struct Vec3 {
  double x = 0, y = 0, z = 0;
};
struct MeshTriangle {
  std::array<Vec3, 3> v; // counter-clockwise seen from the side the normal points to
  Vec3 normal;
};
struct MeshQuad {
  std::array<Vec3, 4> v; // counter-clockwise seen from outside
  Vec3 normal;
};

// The solid glyph in em units: front face at z = 0, back face at z = -extrusion, and walls along
// the outline of the filled region (the contours, split where they cross, without the parts that
// lie inside the solid).
struct GlyphMesh {
  std::vector<std::vector<OutlinePoint>> contours; // flattened and cleaned, design units
  std::vector<MeshTriangle> front, back;
  std::vector<MeshQuad> walls;
  double advanceX = 0, advanceY = 0; // em units
  bool tessellationFailed = false;   // the tessellator reported an error for this glyph
};

// Flattens one contour into a polygon whose chords deviate at most `tolerance` from the curves.
// The closing point is not repeated.
std::vector<OutlinePoint> FlattenContour(const OutlineContour& contour, double tolerance);

// Drops non-finite points, repeated points and points on a straight run; a polygon left with
// fewer than three points comes back empty.
std::vector<OutlinePoint> CleanPolygon(std::vector<OutlinePoint> polygon);

// Reuses one GLU tessellator for many glyphs.
class GlyphMesher {
public:
  GlyphMesher();
  ~GlyphMesher();
  GlyphMesher(const GlyphMesher&) = delete;
  GlyphMesher& operator=(const GlyphMesher&) = delete;

  GlyphMesh Build(const GlyphOutline& outline, double tolerance, double extrusion);

private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// The outline of the glyph that a character code shows (codes 128..255 through Windows-1252),
// unscaled. A font that no face backs, or a glyph that cannot be read, gives loaded = false.
GlyphOutline LoadGlyphOutline(HFONT font, DWORD code);
