// Glyph outlines and the solid meshes built from them, as plain geometry. The outline conversion
// first builds a GlyphMesh and only then emits it into a display list, so the geometry can be
// checked without OpenGL.
#pragma once

#include "platform/Types.h"

#include <array>
#include <memory>
#include <vector>

namespace widokan {

struct OutlinePoint {
  double x = 0, y = 0;
  bool operator==(const OutlinePoint&) const = default;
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
  bool loaded = false;     // false when no face backs the font: the glyph draws nothing
  bool rejected = false;   // the face could not give the glyph's shape: only its advance is known
  unsigned glyphIndex = 0; // 0 is the font's missing glyph
  std::vector<OutlineContour> contours;
  FillRule fillRule = FillRule::NonZero;
  double advanceX = 0, advanceY = 0;
  double unitsPerEm = 1;
};

struct Vec3 {
  double x = 0, y = 0, z = 0;
  bool operator==(const Vec3&) const = default;
};
struct MeshTriangle {
  std::array<Vec3, 3> v; // counter-clockwise seen from the side the normal points to
  Vec3 normal;
};
struct MeshQuad {
  std::array<Vec3, 4> v; // counter-clockwise seen from outside
  Vec3 normal;           // the quad's own normal
};

// Face triangles as the tessellator hands them back, each counter-clockwise seen from the side
// the face looks to (strips and fans as OpenGL draws them).
struct FacePrimitive {
  enum Kind { Triangles, Fan, Strip } kind = Triangles;
  std::vector<Vec3> v;
  bool operator==(const FacePrimitive&) const = default;
};

// One side wall along a closed boundary loop, drawn as a quad strip: each step is a front vertex
// (z = 0) and the back vertex behind it, with the normal they share. Where the loop is smooth one
// pair serves both neighbouring quads with the mean of their normals; at a corner the pair comes
// twice, once with each wall's normal, so the corner stays sharp. The last pair closes the loop.
struct WallVertex {
  Vec3 front, back, normal;
  bool operator==(const WallVertex&) const = default;
};
struct WallStrip {
  std::vector<WallVertex> v;
  bool operator==(const WallStrip&) const = default;
};

// Two walls meeting at more than this angle meet at a corner; below it the wall is shaded as one
// curved surface. Curves flattened to one design unit turn by at most sqrt(8 / r) radians per
// chord at radius r, under 30 degrees for any radius above 30 units (1.5 % of a 2048-unit em),
// while the corners that type designers draw are far sharper.
constexpr double kCornerDegrees = 30.0;

// The solid glyph in em units: front face at z = 0, back face at z = -extrusion, and walls along
// the outline of the filled region (the contours, split where they cross, without the parts that
// lie inside the solid).
struct GlyphMesh {
  std::vector<std::vector<OutlinePoint>> contours; // flattened and cleaned, design units
  std::vector<FacePrimitive> front, back;
  std::vector<WallStrip> walls;
  double advanceX = 0, advanceY = 0; // em units
  bool tessellationFailed = false;   // the tessellator reported an error for this glyph
  bool operator==(const GlyphMesh&) const = default;
};

// The triangles of face primitives, degenerate ones left out.
std::vector<MeshTriangle> Triangles(const std::vector<FacePrimitive>& faces, Vec3 normal);
// The quads of a wall strip with their own normals, zero-width ones (at corners) left out.
std::vector<MeshQuad> Quads(const WallStrip& wall);
// Vertices that the mesh hands to OpenGL.
std::size_t VertexCount(const GlyphMesh& mesh);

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

// The outline of the glyph that a character code shows (codes 128..255 through Windows-1252), in
// design units. A font that no face backs gives loaded = false; a glyph the face cannot shape
// gives rejected = true, no contours and the advance the font records.
GlyphOutline LoadGlyphOutline(HFONT font, DWORD code);

} // namespace widokan
