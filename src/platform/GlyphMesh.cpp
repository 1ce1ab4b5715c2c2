// Outline flattening, polygon cleaning, face tessellation (GLU) and side walls of solid glyphs.
#include "GlyphMesh.h"

#include <GL/glu.h>

#include <algorithm>
#include <cmath>
#include <deque>

namespace {

OutlinePoint operator+(OutlinePoint a, OutlinePoint b) { return {a.x + b.x, a.y + b.y}; }
OutlinePoint operator-(OutlinePoint a, OutlinePoint b) { return {a.x - b.x, a.y - b.y}; }
OutlinePoint operator*(double s, OutlinePoint a) { return {s * a.x, s * a.y}; }
double Cross(OutlinePoint a, OutlinePoint b) { return a.x * b.y - a.y * b.x; }
double Length(OutlinePoint a) { return std::hypot(a.x, a.y); }
OutlinePoint Mid(OutlinePoint a, OutlinePoint b) { return 0.5 * (a + b); }

// A quadratic's second derivative is constant, so uniform steps are optimal: a piece of
// parameter length h deviates from its chord by at most |p0 - 2c + p1| h^2 / 4.
void FlattenConic(OutlinePoint p0, OutlinePoint c, OutlinePoint p1, double tolerance,
                  std::vector<OutlinePoint>& out) {
  const double bend = Length(p0 - 2.0 * c + p1);
  const double steps = std::ceil(std::sqrt(bend / (4.0 * tolerance)));
  const int n = std::isfinite(steps) ? std::clamp(static_cast<int>(steps), 1, 4096) : 1;
  for (int k = 1; k < n; ++k) {
    const double t = static_cast<double>(k) / n, u = 1.0 - t;
    out.push_back(u * u * p0 + 2.0 * u * t * c + t * t * p1);
  }
  out.push_back(p1);
}

// A cubic deviates from its chord by at most 3/4 of its largest second difference; split it in
// halves until every piece is that flat.
void FlattenCubic(OutlinePoint p0, OutlinePoint c1, OutlinePoint c2, OutlinePoint p1,
                  double tolerance, int depth, std::vector<OutlinePoint>& out) {
  const double bend = std::max(Length(p0 - 2.0 * c1 + c2), Length(c1 - 2.0 * c2 + p1));
  if (depth >= 16 || !(0.75 * bend > tolerance)) {
    out.push_back(p1);
    return;
  }
  const OutlinePoint a = Mid(p0, c1), b = Mid(c1, c2), c = Mid(c2, p1);
  const OutlinePoint ab = Mid(a, b), bc = Mid(b, c), m = Mid(ab, bc);
  FlattenCubic(p0, a, ab, m, tolerance, depth + 1, out);
  FlattenCubic(m, bc, c, p1, tolerance, depth + 1, out);
}

bool Finite(OutlinePoint p) { return std::isfinite(p.x) && std::isfinite(p.y); }

bool SamePoint(OutlinePoint a, OutlinePoint b) {
  constexpr double epsilon = 1e-9;
  return std::abs(a.x - b.x) <= epsilon && std::abs(a.y - b.y) <= epsilon;
}

// b lies on the line through a and c (a straight run, or a spike that folds back).
bool OnStraightRun(OutlinePoint a, OutlinePoint b, OutlinePoint c) {
  const OutlinePoint u = b - a, v = c - b;
  return std::abs(Cross(u, v)) <= 1e-12 * Length(u) * Length(v);
}

// A triangle corner; `boundary` tells whether the edge from it to the next corner lies on the
// outline of the filled region.
struct TessCorner {
  OutlinePoint p;
  bool boundary;
};

struct TessCollector {
  std::vector<std::array<GLdouble, 3>> input;
  std::deque<std::array<GLdouble, 3>> created; // stable addresses for intersection points
  std::vector<TessCorner> triangles;           // three corners per triangle
  bool boundary = true;
  bool failed = false;
};

void GLAPIENTRY OnBegin(GLenum, void*) {}
// Asking for edge flags also makes GLU emit plain triangles, never fans or strips.
void GLAPIENTRY OnEdgeFlag(GLboolean flag, void* data) {
  static_cast<TessCollector*>(data)->boundary = flag != GL_FALSE;
}
void GLAPIENTRY OnEnd(void*) {}
void GLAPIENTRY OnVertex(void* vertex, void* data) {
  auto* collector = static_cast<TessCollector*>(data);
  const auto* p = static_cast<const GLdouble*>(vertex);
  collector->triangles.push_back({{p[0], p[1]}, collector->boundary});
}
void GLAPIENTRY OnCombine(GLdouble coords[3], void* [4], GLfloat[4], void** out, void* data) {
  auto* collector = static_cast<TessCollector*>(data);
  collector->created.push_back({coords[0], coords[1], 0.0});
  *out = collector->created.back().data();
}
void GLAPIENTRY OnError(GLenum, void* data) { static_cast<TessCollector*>(data)->failed = true; }

template <class F> _GLUfuncptr Callback(F* function) {
  return reinterpret_cast<_GLUfuncptr>(function);
}

struct TessDeleter {
  void operator()(GLUtesselator* tess) const { gluDeleteTess(tess); }
};

Vec3 InEm(OutlinePoint p, double scale, double z) { return {p.x * scale, p.y * scale, z}; }

// A wall on the boundary edge a -> b of a counter-clockwise face triangle: the solid lies to
// the left of the edge, so the wall faces right.
void AddWall(OutlinePoint a, OutlinePoint b, double scale, double depth, GlyphMesh& mesh) {
  const OutlinePoint edge = b - a;
  const double length = Length(edge);
  if (!(length > 0)) return;
  MeshQuad quad;
  quad.normal = {edge.y / length, -edge.x / length, 0.0};
  quad.v = {InEm(a, scale, 0), InEm(a, scale, -depth), InEm(b, scale, -depth), InEm(b, scale, 0)};
  mesh.walls.push_back(quad);
}

} // namespace

std::vector<OutlinePoint> FlattenContour(const OutlineContour& contour, double tolerance) {
  if (!(tolerance > 0)) tolerance = 1.0;
  std::vector<OutlinePoint> out{contour.start};
  for (const OutlineSegment& segment : contour.segments) {
    const OutlinePoint from = out.back();
    switch (segment.kind) {
    case OutlineSegment::Line: out.push_back(segment.to); break;
    case OutlineSegment::Conic:
      FlattenConic(from, segment.control[0], segment.to, tolerance, out);
      break;
    case OutlineSegment::Cubic:
      FlattenCubic(from, segment.control[0], segment.control[1], segment.to, tolerance, 0, out);
      break;
    }
  }
  if (out.size() > 1 && SamePoint(out.front(), out.back())) out.pop_back();
  return out;
}

std::vector<OutlinePoint> CleanPolygon(std::vector<OutlinePoint> polygon) {
  std::erase_if(polygon, [](OutlinePoint p) { return !Finite(p); });
  for (bool changed = true; changed;) {
    // Repeated points first, so that every remaining edge has a length.
    std::vector<OutlinePoint> distinct;
    distinct.reserve(polygon.size());
    for (OutlinePoint p : polygon)
      if (distinct.empty() || !SamePoint(distinct.back(), p)) distinct.push_back(p);
    while (distinct.size() > 1 && SamePoint(distinct.front(), distinct.back()))
      distinct.pop_back();
    if (distinct.size() < 3) return {};
    // Then points on straight runs; neighbours judged before any removal stay on the same line.
    std::vector<OutlinePoint> kept;
    kept.reserve(distinct.size());
    for (std::size_t i = 0, n = distinct.size(); i < n; ++i)
      if (!OnStraightRun(distinct[(i + n - 1) % n], distinct[i], distinct[(i + 1) % n]))
        kept.push_back(distinct[i]);
    changed = kept.size() != polygon.size();
    polygon = std::move(kept);
  }
  if (polygon.size() < 3) polygon.clear();
  return polygon;
}

struct GlyphMesher::Impl {
  std::unique_ptr<GLUtesselator, TessDeleter> tess{gluNewTess()};

  Impl() {
    if (!tess) return;
    GLUtesselator* t = tess.get();
    gluTessCallback(t, GLU_TESS_BEGIN_DATA, Callback(OnBegin));
    gluTessCallback(t, GLU_TESS_EDGE_FLAG_DATA, Callback(OnEdgeFlag));
    gluTessCallback(t, GLU_TESS_VERTEX_DATA, Callback(OnVertex));
    gluTessCallback(t, GLU_TESS_END_DATA, Callback(OnEnd));
    gluTessCallback(t, GLU_TESS_COMBINE_DATA, Callback(OnCombine));
    gluTessCallback(t, GLU_TESS_ERROR_DATA, Callback(OnError));
    gluTessNormal(t, 0, 0, 1);
  }

  // Triangles covering the polygons under the fill rule, in design units.
  TessCollector Tessellate(const std::vector<std::vector<OutlinePoint>>& polygons, FillRule rule) {
    TessCollector collector;
    if (!tess) {
      collector.failed = true;
      return collector;
    }
    std::size_t total = 0;
    for (const auto& polygon : polygons)
      total += polygon.size();
    collector.input.reserve(total); // gluTessVertex keeps pointers into it
    GLUtesselator* t = tess.get();
    gluTessProperty(t, GLU_TESS_WINDING_RULE,
                    rule == FillRule::EvenOdd ? GLU_TESS_WINDING_ODD : GLU_TESS_WINDING_NONZERO);
    gluTessBeginPolygon(t, &collector);
    for (const auto& polygon : polygons) {
      gluTessBeginContour(t);
      for (OutlinePoint p : polygon) {
        collector.input.push_back({p.x, p.y, 0.0});
        gluTessVertex(t, collector.input.back().data(), collector.input.back().data());
      }
      gluTessEndContour(t);
    }
    gluTessEndPolygon(t);
    return collector;
  }
};

GlyphMesher::GlyphMesher() : impl_(std::make_unique<Impl>()) {}
GlyphMesher::~GlyphMesher() = default;

GlyphMesh GlyphMesher::Build(const GlyphOutline& outline, double tolerance, double extrusion) {
  GlyphMesh mesh;
  const double scale = outline.unitsPerEm > 0 ? 1.0 / outline.unitsPerEm : 1.0;
  mesh.advanceX = outline.advanceX * scale;
  mesh.advanceY = outline.advanceY * scale;
  if (!std::isfinite(mesh.advanceX) || !std::isfinite(mesh.advanceY))
    mesh.advanceX = mesh.advanceY = 0;
  if (!std::isfinite(extrusion)) extrusion = 0;

  for (const OutlineContour& contour : outline.contours) {
    auto polygon = CleanPolygon(FlattenContour(contour, tolerance));
    if (!polygon.empty()) mesh.contours.push_back(std::move(polygon));
  }
  if (mesh.contours.empty()) return mesh;

  const TessCollector faces = impl_->Tessellate(mesh.contours, outline.fillRule);
  mesh.tessellationFailed = faces.failed;
  for (std::size_t i = 0; i + 2 < faces.triangles.size(); i += 3) {
    const TessCorner* t = &faces.triangles[i];
    const double twiceArea = Cross(t[1].p - t[0].p, t[2].p - t[0].p);
    if (!std::isfinite(twiceArea)) continue;
    const bool flip = twiceArea < 0;
    for (int k = 0; k < 3; ++k) {
      if (!t[k].boundary) continue;
      const OutlinePoint from = t[k].p, to = t[(k + 1) % 3].p;
      if (flip)
        AddWall(to, from, scale, extrusion, mesh);
      else
        AddWall(from, to, scale, extrusion, mesh);
    }
    if (twiceArea == 0) continue;
    const OutlinePoint a = t[0].p, b = flip ? t[2].p : t[1].p, c = flip ? t[1].p : t[2].p;
    mesh.front.push_back({{InEm(a, scale, 0), InEm(b, scale, 0), InEm(c, scale, 0)}, {0, 0, 1}});
    mesh.back.push_back(
        {{InEm(a, scale, -extrusion), InEm(c, scale, -extrusion), InEm(b, scale, -extrusion)},
         {0, 0, -1}});
  }
  return mesh;
}
