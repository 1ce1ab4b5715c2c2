// Solid glyph geometry, checked before it goes into display lists: synthetic outlines with
// degenerate input and both fill rules, and real glyphs of the demo's faces.
#include "TextTestSupport.h"

#include "platform/text/GlyphMesh.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <numbers>
#include <set>

// The tests reach the platform's internals.
using namespace widokan;

namespace {

// Depth of the solids in em, the unit of mesh coordinates: the front face lies at z = 0 and the
// back face at z = -0.2.
constexpr double kExtrusion = 0.2;

// A dense polygon of the exact outline, 256 steps per curve, independent of the flattener.
std::vector<OutlinePoint> ReferencePolygon(const OutlineContour& contour) {
  // The result is an open list: the edge from the last point back to the first is implied, and
  // callers reach it by wrapping the index. A contour whose last segment returns to its start
  // merely gains an edge of length zero.
  std::vector<OutlinePoint> out{contour.start};
  for (const OutlineSegment& s : contour.segments) {
    // A copy, since each step needs the segment's start while push_back moves the end of the list
    // and may reallocate it.
    const OutlinePoint p0 = out.back();
    // k starts at 1 because the point at t = 0 is already in the list. At the last step u is 0, so
    // the segment ends exactly on s.to.
    for (int k = 1; k <= (s.kind == OutlineSegment::Line ? 1 : 256); ++k) {
      const double t = k / (s.kind == OutlineSegment::Line ? 1.0 : 256.0), u = 1 - t;
      const auto& c = s.control;
      if (s.kind == OutlineSegment::Line)
        out.push_back(s.to);
      else if (s.kind == OutlineSegment::Conic)
        out.push_back({u * u * p0.x + 2 * u * t * c[0].x + t * t * s.to.x,
                       u * u * p0.y + 2 * u * t * c[0].y + t * t * s.to.y});
      else
        out.push_back({u * u * u * p0.x + 3 * u * u * t * c[0].x + 3 * u * t * t * c[1].x +
                           t * t * t * s.to.x,
                       u * u * u * p0.y + 3 * u * u * t * c[0].y + 3 * u * t * t * c[1].y +
                           t * t * t * s.to.y});
    }
  }
  return out;
}

// Counts signed crossings of the ray from p towards larger x: +1 for an edge going up, -1 for one
// going down. For a counter-clockwise square from 0 to 100 and p = (50, 50), only the right edge
// counts: side = 100 * 50 = 5000, so the result is 1.
int Winding(const std::vector<std::vector<OutlinePoint>>& polygons, OutlinePoint p) {
  int w = 0;
  for (const auto& poly : polygons)
    for (std::size_t i = 0; i < poly.size(); ++i) {
      const OutlinePoint a = poly[i], b = poly[(i + 1) % poly.size()];
      // Positive when p lies to the left of the edge from a to b. The two tests below include one
      // end of the height range and exclude the other, so a vertex level with p is not counted
      // twice and a horizontal edge is not counted at all.
      const double side = (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
      if (a.y <= p.y && b.y > p.y && side > 0) ++w;
      if (b.y <= p.y && a.y > p.y && side < 0) --w;
    }
  return w;
}

// The largest distance from the exact curves to the flattened polygon.
double MaxDeviation(const OutlineContour& contour, const std::vector<OutlinePoint>& flat) {
  // Measures one way only, from the curve to the polygon, and includes the polygon's closing edge.
  // An empty polygon gives infinity, which fails any tolerance.
  double worst = 0;
  for (OutlinePoint p : ReferencePolygon(contour)) {
    double nearest = INFINITY;
    for (std::size_t i = 0; i < flat.size(); ++i)
      nearest = std::min(nearest, DistanceToSegment(p, flat[i], flat[(i + 1) % flat.size()]));
    worst = std::max(worst, nearest);
  }
  return worst;
}

double Dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Vec3 Sub(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec3 CrossV(Vec3 a, Vec3 b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
bool Finite(Vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// Takes the absolute value per triangle, so the front and back faces, which wind opposite ways,
// give the same area. Overlapping triangles count twice and show up as excess area.
double Area(const std::vector<MeshTriangle>& triangles) {
  double area = 0;
  for (const MeshTriangle& t : triangles)
    area += 0.5 * std::abs(CrossV(Sub(t.v[1], t.v[0]), Sub(t.v[2], t.v[0])).z);
  return area;
}

// Drops z and compares coordinates exactly, so front and back match only if the back reuses the
// very same x and y values.
std::set<std::pair<double, double>> Corners(const std::vector<MeshTriangle>& triangles) {
  std::set<std::pair<double, double>> corners;
  for (const MeshTriangle& t : triangles)
    for (const Vec3& v : t.v)
      corners.insert({v.x, v.y});
  return corners;
}

// Everything a solid glyph must satisfy. `area` is the enclosed area in design units squared,
// `boundary` the length of the filled region's outline in design units.
void ExpectSoundMesh(const GlyphOutline& outline, const GlyphMesh& mesh, double area,
                     double boundary) {
  // Turns design units into em: lengths are multiplied by it once, areas twice. At 1000 units per
  // em an area of 10000 becomes 0.01.
  const double scale = 1.0 / outline.unitsPerEm;
  EXPECT_FALSE(mesh.tessellationFailed);
  EXPECT_NEAR(mesh.advanceX, outline.advanceX * scale, 1e-12);

  // Faces: flat, facing their normal, the front covering the enclosed area under the fill rule
  // and the back mirroring it.
  const auto front = Triangles(mesh.front, {0, 0, 1}), back = Triangles(mesh.back, {0, 0, -1});
  // Half a percent allows for chords cutting off curves. The small constant keeps rounding from
  // failing an outline with no area.
  EXPECT_NEAR(Area(front), area * scale * scale, 0.005 * area * scale * scale + 1e-12);
  EXPECT_EQ(back.size(), front.size());
  EXPECT_NEAR(Area(back), Area(front), 1e-12);
  EXPECT_TRUE(Corners(back) == Corners(front));
  for (const auto* faces : {&front, &back})
    for (const MeshTriangle& t : *faces) {
      EXPECT_TRUE(Finite(t.v[0]) && Finite(t.v[1]) && Finite(t.v[2]));
      // Strictly greater, so this rejects triangles of zero area as well as ones wound against
      // their normal.
      EXPECT_GT(Dot(CrossV(Sub(t.v[1], t.v[0]), Sub(t.v[2], t.v[0])), t.normal), 0);
      for (const Vec3& v : t.v)
        EXPECT_EQ(v.z, t.normal.z > 0 ? 0.0 : -kExtrusion);
    }

  // Walls: closed strips of front and back pairs, unit normals in the plane that lean no more
  // than half the corner angle from the wall's own perpendicular, and walls that face out of the
  // solid (probed against the exact outline, beyond the flattening error). Their front edges,
  // directed with the solid on the left, form closed loops as long as the outline of the filled
  // region.
  std::vector<std::vector<OutlinePoint>> exact;
  for (const OutlineContour& c : outline.contours)
    exact.push_back(ReferencePolygon(c));
  // Takes design units, like the outline. The even-odd test compares with 0 rather than 1 because
  // a clockwise contour gives negative windings, and -1 % 2 is -1.
  const auto filled = [&](double x, double y) {
    const int w = Winding(exact, {x, y});
    return outline.fillRule == FillRule::EvenOdd ? (w % 2) != 0 : w != 0;
  };
  // The cosine falls as the angle grows, so a dot product of at least this value means a lean of
  // at most half the corner angle. The subtraction absorbs rounding.
  const double lean = std::cos(kCornerDegrees / 2 * std::numbers::pi / 180) - 1e-9;
  // Shared by all strips and keyed by exact coordinates. Where two squares touch at (100, 100),
  // two edges leave and two enter, so the point still sums to zero.
  std::map<std::pair<double, double>, int> balance; // edges leaving minus edges entering
  double length = 0;
  for (std::size_t i = 0; i < mesh.walls.size(); ++i) {
    SCOPED_TRACE("wall " + std::to_string(i));
    const WallStrip& wall = mesh.walls[i];
    // Fatal because the code below reads the first and last pair. A closed strip needs at least
    // three points and the closing pair. The failure leaves this function only; the calling test
    // goes on.
    ASSERT_GE(wall.v.size(), 4u);
    EXPECT_EQ(wall.v.front().front, wall.v.back().front) << "the strip does not close";
    for (const WallVertex& v : wall.v) {
      EXPECT_EQ(v.front.z, 0.0);
      EXPECT_DOUBLE_EQ(v.back.z, -kExtrusion);
      EXPECT_TRUE(v.front.x == v.back.x && v.front.y == v.back.y);
      EXPECT_NEAR(std::sqrt(Dot(v.normal, v.normal)), 1.0, 1e-12);
      EXPECT_EQ(v.normal.z, 0.0);
    }
    for (std::size_t k = 0; k + 1 < wall.v.size(); ++k) {
      const Vec3 from = wall.v[k].front, to = wall.v[k + 1].front;
      // Both pairs stand at the same place and differ in their normals, so there is no edge here
      // to take a direction or length from.
      if (from == to) continue; // a corner's split
      // A strip of just these two pairs gives the flat wall between them, whose normal is the
      // reference for the smoothed ones.
      const MeshQuad q = Quads({{wall.v[k], wall.v[k + 1]}}).at(0);
      EXPECT_GE(Dot(wall.v[k].normal, q.normal), lean);
      EXPECT_GE(Dot(wall.v[k + 1].normal, q.normal), lean);
      EXPECT_GT(Dot(CrossV(Sub(q.v[1], q.v[0]), Sub(q.v[2], q.v[1])), q.normal), 0);
      ++balance[{from.x, from.y}];
      --balance[{to.x, to.y}];
      length += std::hypot(to.x - from.x, to.y - from.y) / scale;
      // The middle of the edge, back in design units. The probe must exceed the flattening
      // tolerance of 1 yet stay shorter than the stem or gap beside the edge. On the right side of
      // a square of 100, the points (97, 50) and (103, 50) must be inside and outside.
      const double mx = (from.x + to.x) / 2 / scale, my = (from.y + to.y) / 2 / scale, probe = 3.0;
      EXPECT_TRUE(filled(mx - probe * q.normal.x, my - probe * q.normal.y)) << "no solid behind";
      EXPECT_FALSE(filled(mx + probe * q.normal.x, my + probe * q.normal.y)) << "faces inwards";
    }
  }
  for (const auto& [point, count] : balance)
    EXPECT_EQ(count, 0) << "walls do not close at " << point.first << "," << point.second;
  EXPECT_NEAR(length, boundary, 0.005 * boundary + 1e-9);
}

// Adds up every contour, closing edges included, wherever it lies. That equals the boundary of the
// filled region only if no contour runs inside the solid or across another.
double Perimeter(const std::vector<std::vector<OutlinePoint>>& polygons) {
  double length = 0;
  for (const auto& p : polygons)
    for (std::size_t i = 0; i < p.size(); ++i)
      length += std::hypot(p[(i + 1) % p.size()].x - p[i].x, p[(i + 1) % p.size()].y - p[i].y);
  return length;
}

// Needs at least one point. No segment back to the start is added, and a single point gives a
// contour without segments.
OutlineContour Polygon(std::vector<OutlinePoint> points) {
  OutlineContour c{points.front(), {}};
  for (std::size_t i = 1; i < points.size(); ++i)
    c.segments.push_back({OutlineSegment::Line, {}, points[i]});
  return c;
}
OutlineContour Square(double x0, double y0, double size, bool counterClockwise) {
  if (counterClockwise)
    return Polygon({{x0, y0}, {x0 + size, y0}, {x0 + size, y0 + size}, {x0, y0 + size}});
  return Polygon({{x0, y0}, {x0, y0 + size}, {x0 + size, y0 + size}, {x0 + size, y0}});
}
// A circle of four cubic quarter arcs, counter-clockwise.
OutlineContour CubicCircle(double r) {
  // The usual handle length for a quarter circle. The arcs stay within about 0.03 % of the radius,
  // so the exact circle's area and perimeter can serve as expected values.
  const double k = 0.5522847498 * r;
  OutlineContour c{{r, 0}, {}};
  c.segments = {{OutlineSegment::Cubic, {{{r, k}, {k, r}}}, {0, r}},
                {OutlineSegment::Cubic, {{{-k, r}, {-r, k}}}, {-r, 0}},
                {OutlineSegment::Cubic, {{{-r, -k}, {-k, -r}}}, {0, -r}},
                {OutlineSegment::Cubic, {{{k, -r}, {r, -k}}}, {r, 0}}};
  return c;
}

GlyphOutline Synthetic(std::vector<OutlineContour> contours, FillRule rule = FillRule::NonZero) {
  GlyphOutline g;
  g.loaded = true;
  g.contours = std::move(contours);
  g.fillRule = rule;
  g.advanceX = 700;
  g.unitsPerEm = 1000;
  return g;
}

struct SyntheticCase {
  const char* name;
  GlyphOutline outline;
  double area; // design units squared
  // Contours expected to remain in the mesh, not the number passed in: degenerate ones do not
  // count.
  std::size_t contours;
  double boundary; // design units
};

// Expected values are worked out by hand. Two squares of 10000 overlap in 2500: non-zero keeps
// 20000 - 2500 = 17500 and loses four inner runs of 50 from the 800 of outline, leaving 600;
// even-odd also removes the overlap itself, giving 15000, and keeps the full 800.
std::vector<SyntheticCase> SyntheticCases() {
  const double circle = std::numbers::pi * 500 * 500;
  return {
      {"repeated points, zero-length segments and a collinear run",
       Synthetic(
           {Polygon({{0, 0}, {0, 0}, {50, 0}, {100, 0}, {100, 0}, {100, 100}, {0, 100}, {0, 0}})}),
       10000, 1, 400},
      {"a spike that folds back on itself",
       Synthetic(
           {Polygon({{0, 0}, {100, 0}, {100, 50}, {160, 50}, {100, 50}, {100, 100}, {0, 100}})}),
       10000, 1, 400},
      {"contours of fewer than three points are dropped",
       Synthetic({Polygon({{5, 5}, {9, 9}}), Polygon({{7, 7}}), Square(0, 0, 100, true),
                  Polygon({{0, 0}, {10, 10}, {20, 20}})}),
       10000, 1, 400},
      {"overlapping squares, non-zero",
       Synthetic({Square(0, 0, 100, false), Square(50, 50, 100, false)}), 17500, 2, 600},
      {"overlapping squares, even-odd",
       Synthetic({Square(0, 0, 100, false), Square(50, 50, 100, false)}, FillRule::EvenOdd), 15000,
       2, 800},
      {"clockwise outer contour, counter-clockwise hole",
       Synthetic({Square(0, 0, 300, false), Square(100, 100, 100, true)}), 80000, 2, 1600},
      {"counter-clockwise outer contour, clockwise hole",
       Synthetic({Square(0, 0, 300, true), Square(100, 100, 100, false)}), 80000, 2, 1600},
      {"nested contours turning the same way, non-zero: the inner one lies inside the solid",
       Synthetic({Square(0, 0, 300, true), Square(100, 100, 100, true)}), 90000, 2, 1200},
      {"nested contours turning the same way, even-odd: the inner one is a hole",
       Synthetic({Square(0, 0, 300, true), Square(100, 100, 100, true)}, FillRule::EvenOdd), 80000,
       2, 1600},
      {"contours that touch at a corner",
       Synthetic({Square(0, 0, 100, true), Square(100, 100, 100, true)}), 20000, 2, 800},
      {"cubic curves", Synthetic({CubicCircle(500)}), circle, 1, 2 * std::numbers::pi * 500},
      {"no contours (a space)", Synthetic({}), 0, 0, 0},
      {"only degenerate contours",
       Synthetic({Polygon({{1, 1}, {1, 1}, {1, 1}}), Polygon({{0, 0}, {5, 0}, {9, 0}})}), 0, 0, 0},
  };
}

TEST(GlyphMesh, SyntheticOutlinesGiveSoundSolids) {
  // One mesher serves all cases in turn, so anything a degenerate outline left behind in it would
  // upset the next case.
  GlyphMesher mesher;
  for (const SyntheticCase& c : SyntheticCases()) {
    SCOPED_TRACE(c.name);
    const GlyphMesh mesh = mesher.Build(c.outline, 1.0, kExtrusion);
    EXPECT_EQ(mesh.contours.size(), c.contours);
    ExpectSoundMesh(c.outline, mesh, c.area, c.boundary);
    // The loops in ExpectSoundMesh check nothing on an empty mesh, so emptiness is tested on its
    // own.
    if (c.contours == 0) {
      EXPECT_TRUE(mesh.front.empty());
      EXPECT_TRUE(mesh.walls.empty());
    }
  }
}

TEST(GlyphMesh, WallsAreSharpAtCornersAndSmoothAlongCurves) {
  GlyphMesher mesher;
  // A square: four corners, each pair twice with its own wall's normal.
  const GlyphMesh square = mesher.Build(Synthetic({Square(0, 0, 100, true)}), 1.0, kExtrusion);
  ASSERT_EQ(square.walls.size(), 1u);
  const WallStrip& sharp = square.walls[0];
  // Four walls with two ends each. The starting corner's two pairs are the first and the last of
  // the strip, so closing it adds none.
  EXPECT_EQ(sharp.v.size(), 8u);
  for (std::size_t k = 0; k + 1 < sharp.v.size(); ++k) {
    // Steps over the split between two walls, where the normals are meant to differ.
    if (sharp.v[k].front == sharp.v[k + 1].front) continue;
    EXPECT_EQ(sharp.v[k].normal, sharp.v[k + 1].normal) << "a flat wall shaded unevenly";
  }
  // A circle: no corner, one pair per point and the closing pair, normals pointing away from
  // the centre.
  const GlyphMesh circle = mesher.Build(Synthetic({CubicCircle(500)}), 1.0, kExtrusion);
  ASSERT_EQ(circle.walls.size(), 1u);
  const WallStrip& round = circle.walls[0];
  EXPECT_EQ(round.v.size(), circle.contours[0].size() + 1);
  for (const WallVertex& v : round.v) {
    const double r = std::hypot(v.front.x, v.front.y);
    // The dot product of the normal and the unit vector from the centre. A value of at least 0.999
    // allows a lean of about 2.5 degrees.
    EXPECT_NEAR(v.normal.x * v.front.x / r + v.normal.y * v.front.y / r, 1.0, 1e-3);
  }
  // Fewer vertices than independent faces would need: shared along the wall, fans and strips on
  // the faces.
  std::size_t independent =
      3 * (Triangles(circle.front, {0, 0, 1}).size() + Triangles(circle.back, {0, 0, -1}).size()) +
      4 * Quads(round).size();
  // Independent faces would need three vertices per triangle and four per quad; sharing must save
  // more than half of them.
  EXPECT_LT(VertexCount(circle), independent / 2);
}

TEST(GlyphMesh, CurvesAreFlattenedToTheTolerance) {
  // A large cubic circle and a quadratic arc both stay within tolerance; a coarser tolerance
  // gives fewer points, so the step count follows the curve rather than being fixed.
  OutlineContour conic{{0, 0}, {{OutlineSegment::Conic, {{{1000, 2000}, {}}}, {2000, 0}}}};
  for (const OutlineContour& contour : {CubicCircle(1500), conic}) {
    const auto fine = FlattenContour(contour, 1.0);
    const auto coarse = FlattenContour(contour, 16.0);
    EXPECT_LE(MaxDeviation(contour, fine), 1.0);
    EXPECT_LE(MaxDeviation(contour, coarse), 16.0);
    // The gap between chord and curve shrinks with the square of the step, so a tolerance 16 times
    // finer needs about 4 times the points. Asking for more than twice leaves room for rounding to
    // whole steps.
    EXPECT_GT(fine.size(), 2 * coarse.size());
  }
}

struct RealGlyphs {
  FontRequest font;
  // One byte per character, ended by a zero byte. A hex escape takes in all hex digits that follow
  // it, so mind what is placed after one.
  const char* codes;
};

TEST(GlyphMesh, DemoFacesGiveSoundSolidsWithinOneDesignUnit) {
  const RealGlyphs cases[] = {{{"Arial CE", true, false}, "OBg@&8%e"},
                              {{"Times New Roman CE", false, true}, "Qgaw\xa7S"},
                              {{"Courier New CE", false, false}, "0$m\x80"}};
  GlyphMesher mesher;
  for (const RealGlyphs& c : cases) {
    const FontPtr font = RequestFont(c.font);
    for (const char* p = c.codes; *p; ++p) {
      // Plain char may be signed; without the cast 0xa7 would become -89 instead of 167.
      const auto code = static_cast<unsigned char>(*p);
      SCOPED_TRACE(std::string(c.font.face) + " code " + std::to_string(code));
      const GlyphOutline outline = LoadGlyphOutline(font.get(), code);
      ASSERT_TRUE(outline.loaded);
      ASSERT_FALSE(outline.contours.empty());
      // Sums signed areas over all contours, so holes, which turn the other way, subtract
      // themselves: -90000 for a clockwise outline and +10000 for its hole give -80000. The
      // absolute value taken later makes the font's direction irrelevant. This holds only while
      // contours do not overlap.
      double signedArea = 0, worst = 0;
      for (const OutlineContour& contour : outline.contours) {
        const auto exact = ReferencePolygon(contour);
        for (std::size_t i = 0; i < exact.size(); ++i) {
          const OutlinePoint a = exact[i], b = exact[(i + 1) % exact.size()];
          signedArea += 0.5 * (a.x * b.y - b.x * a.y);
        }
        worst = std::max(worst, MaxDeviation(contour, FlattenContour(contour, 1.0)));
      }
      EXPECT_LE(worst, 1.0);
      const GlyphMesh mesh = mesher.Build(outline, 1.0, kExtrusion);
      // The boundary comes from the mesh's own flattened contours, so wall length is compared with
      // the same points; closeness to the true curves is what the check on worst covers.
      ExpectSoundMesh(outline, mesh, std::abs(signedArea), Perimeter(mesh.contours));
    }
  }
}

TEST(GlyphMesh, SpaceOnlyAdvances) {
  const FontPtr font = RequestFont({"Arial CE", true, false});
  const GlyphOutline space = LoadGlyphOutline(font.get(), ' ');
  // A glyph without contours must still count as loaded, so that a space differs from a failure.
  ASSERT_TRUE(space.loaded);
  GlyphMesher mesher;
  const GlyphMesh mesh = mesher.Build(space, 1.0, kExtrusion);
  EXPECT_TRUE(mesh.front.empty());
  EXPECT_TRUE(mesh.walls.empty());
  // In em, so the space must advance by more than a tenth of the font size.
  EXPECT_GT(mesh.advanceX, 0.1);
  EXPECT_EQ(mesh.advanceY, 0);
}

} // namespace
