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

double SignedArea(const std::vector<OutlinePoint>& polygon) {
  double twice = 0;
  for (std::size_t i = 0, n = polygon.size(); i < n; ++i)
    twice += Cross(polygon[i], polygon[(i + 1) % n]);
  return 0.5 * twice;
}

int WindingNumber(const std::vector<OutlinePoint>& polygon, OutlinePoint p) {
  int winding = 0;
  for (std::size_t i = 0, n = polygon.size(); i < n; ++i) {
    const OutlinePoint a = polygon[i], b = polygon[(i + 1) % n];
    const double side = Cross(b - a, p - a);
    if (a.y <= p.y && b.y > p.y && side > 0) ++winding;
    else if (b.y <= p.y && a.y > p.y && side < 0) --winding;
  }
  return winding;
}

// Whether the solid lies to the left of the contour's direction of travel. Probes both sides of
// the contour's longest edge under the fill rule; where both sides agree (a contour buried in
// another), the contour's own turning sense decides.
bool SolidOnLeft(const std::vector<std::vector<OutlinePoint>>& polygons, std::size_t index,
                 FillRule rule) {
  const auto& polygon = polygons[index];
  std::size_t longest = 0;
  double longestLength = -1;
  for (std::size_t i = 0, n = polygon.size(); i < n; ++i) {
    const double length = Length(polygon[(i + 1) % n] - polygon[i]);
    if (length > longestLength) longest = i, longestLength = length;
  }
  const OutlinePoint a = polygon[longest], b = polygon[(longest + 1) % polygon.size()];
  const OutlinePoint edge = b - a;
  const double offset = std::min(1e-3, 1e-4 * longestLength);
  const OutlinePoint left = (offset / longestLength) * OutlinePoint{-edge.y, edge.x};
  const bool insideLeft = InsideUnderFillRule(polygons, rule, Mid(a, b) + left);
  const bool insideRight = InsideUnderFillRule(polygons, rule, Mid(a, b) - left);
  if (insideLeft != insideRight) return insideLeft;
  return SignedArea(polygon) > 0;
}

struct TessCollector {
  std::vector<std::array<GLdouble, 3>> input;
  std::deque<std::array<GLdouble, 3>> created; // stable addresses for intersection points
  std::vector<OutlinePoint> triangles;         // three points per triangle
  bool failed = false;
};

void GLAPIENTRY OnBegin(GLenum, void*) {}
void GLAPIENTRY OnEdgeFlag(GLboolean, void*) {} // its presence makes GLU emit plain triangles
void GLAPIENTRY OnEnd(void*) {}
void GLAPIENTRY OnVertex(void* vertex, void* data) {
  const auto* p = static_cast<const GLdouble*>(vertex);
  static_cast<TessCollector*>(data)->triangles.push_back({p[0], p[1]});
}
void GLAPIENTRY OnCombine(GLdouble coords[3], void*[4], GLfloat[4], void** out, void* data) {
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

void AddWalls(const std::vector<std::vector<OutlinePoint>>& polygons, FillRule rule, double scale,
              double depth, GlyphMesh& mesh) {
  for (std::size_t c = 0; c < polygons.size(); ++c) {
    const auto& polygon = polygons[c];
    const bool solidLeft = SolidOnLeft(polygons, c, rule);
    for (std::size_t i = 0, n = polygon.size(); i < n; ++i) {
      const OutlinePoint a = polygon[i], b = polygon[(i + 1) % n];
      const OutlinePoint edge = b - a;
      const double length = Length(edge);
      // Outward is to the right of travel when the solid is on the left.
      const double sign = solidLeft ? 1.0 : -1.0;
      MeshQuad quad;
      quad.normal = {sign * edge.y / length, -sign * edge.x / length, 0.0};
      quad.contour = c;
      quad.edge = i;
      const Vec3 a0 = InEm(a, scale, 0), b0 = InEm(b, scale, 0);
      const Vec3 a1 = InEm(a, scale, -depth), b1 = InEm(b, scale, -depth);
      // a0 -> b0 -> b1 turns counter-clockwise seen from the left of the edge.
      quad.v = solidLeft ? std::array{a0, a1, b1, b0} : std::array{a0, b0, b1, a1};
      mesh.walls.push_back(quad);
    }
  }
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
  bool changed = true;
  while (changed && polygon.size() >= 3) {
    changed = false;
    std::vector<OutlinePoint> kept;
    kept.reserve(polygon.size());
    for (std::size_t i = 0, n = polygon.size(); i < n; ++i) {
      const OutlinePoint prev = kept.empty() ? polygon[(i + n - 1) % n] : kept.back();
      const OutlinePoint next = polygon[(i + 1) % n];
      if (SamePoint(prev, polygon[i]) || OnStraightRun(prev, polygon[i], next)) changed = true;
      else kept.push_back(polygon[i]);
    }
    polygon = std::move(kept);
  }
  if (polygon.size() < 3) polygon.clear();
  return polygon;
}

bool InsideUnderFillRule(const std::vector<std::vector<OutlinePoint>>& polygons, FillRule rule,
                         OutlinePoint p) {
  int winding = 0;
  for (const auto& polygon : polygons) winding += WindingNumber(polygon, p);
  return rule == FillRule::EvenOdd ? (winding % 2) != 0 : winding != 0;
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
  TessCollector Tessellate(const std::vector<std::vector<OutlinePoint>>& polygons,
                           FillRule rule) {
    TessCollector collector;
    if (!tess) {
      collector.failed = true;
      return collector;
    }
    std::size_t total = 0;
    for (const auto& polygon : polygons) total += polygon.size();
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
    OutlinePoint a = faces.triangles[i], b = faces.triangles[i + 1], c = faces.triangles[i + 2];
    const double twiceArea = Cross(b - a, c - a);
    if (twiceArea == 0 || !std::isfinite(twiceArea)) continue;
    if (twiceArea < 0) std::swap(b, c);
    mesh.front.push_back({{InEm(a, scale, 0), InEm(b, scale, 0), InEm(c, scale, 0)}, {0, 0, 1}});
    mesh.back.push_back(
        {{InEm(a, scale, -extrusion), InEm(c, scale, -extrusion), InEm(b, scale, -extrusion)},
         {0, 0, -1}});
  }
  AddWalls(mesh.contours, outline.fillRule, scale, extrusion, mesh);
  return mesh;
}
