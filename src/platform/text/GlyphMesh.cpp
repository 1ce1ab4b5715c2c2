// Outline flattening, polygon cleaning, face tessellation (GLU) and side walls of solid glyphs.
#include "platform/text/GlyphMesh.h"

#include <GL/glu.h>

#include <algorithm>
#include <cmath>
#include <deque>
#include <numbers>

namespace widokan {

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

// What the tessellator hands back: face primitives, or the boundary loops of the filled region.
struct TessCollector {
  std::vector<std::array<GLdouble, 3>> input;
  std::deque<std::array<GLdouble, 3>> created; // stable addresses for intersection points
  std::vector<FacePrimitive> faces;
  std::vector<std::vector<OutlinePoint>> loops;
  bool boundaryOnly = false;
  bool failed = false;
};

void GLAPIENTRY OnBegin(GLenum type, void* data) {
  auto* collector = static_cast<TessCollector*>(data);
  if (collector->boundaryOnly) {
    collector->loops.emplace_back();
    return;
  }
  FacePrimitive primitive;
  primitive.kind = type == GL_TRIANGLE_FAN     ? FacePrimitive::Fan
                   : type == GL_TRIANGLE_STRIP ? FacePrimitive::Strip
                                               : FacePrimitive::Triangles;
  collector->faces.push_back(std::move(primitive));
}
void GLAPIENTRY OnEnd(void*) {}
void GLAPIENTRY OnVertex(void* vertex, void* data) {
  auto* collector = static_cast<TessCollector*>(data);
  const auto* p = static_cast<const GLdouble*>(vertex);
  if (collector->boundaryOnly) {
    if (!collector->loops.empty()) collector->loops.back().push_back({p[0], p[1]});
  } else if (!collector->faces.empty()) {
    collector->faces.back().v.push_back({p[0], p[1], 0.0});
  }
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

double TwiceArea(Vec3 a, Vec3 b, Vec3 c) {
  return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
}

// Calls `f(a, b, c)` for each triangle of the primitive in the order and winding OpenGL draws it.
template <class F> void ForEachTriangle(const FacePrimitive& p, F f) {
  const std::vector<Vec3>& v = p.v;
  switch (p.kind) {
  case FacePrimitive::Triangles:
    for (std::size_t i = 0; i + 2 < v.size(); i += 3)
      f(v[i], v[i + 1], v[i + 2]);
    break;
  case FacePrimitive::Fan:
    for (std::size_t i = 1; i + 1 < v.size(); ++i)
      f(v[0], v[i], v[i + 1]);
    break;
  case FacePrimitive::Strip:
    for (std::size_t i = 0; i + 2 < v.size(); ++i)
      if (i % 2 == 0)
        f(v[i], v[i + 1], v[i + 2]);
      else
        f(v[i + 1], v[i], v[i + 2]);
    break;
  }
}

double SignedArea(const FacePrimitive& p) {
  double area = 0;
  ForEachTriangle(p,
                  [&](const Vec3& a, const Vec3& b, const Vec3& c) { area += TwiceArea(a, b, c); });
  return area;
}

// The same triangles wound the other way round.
void Reverse(FacePrimitive& p) {
  std::vector<Vec3>& v = p.v;
  switch (p.kind) {
  case FacePrimitive::Triangles:
    for (std::size_t i = 0; i + 2 < v.size(); i += 3)
      std::swap(v[i + 1], v[i + 2]);
    break;
  case FacePrimitive::Fan:
    if (v.size() > 2) std::reverse(v.begin() + 1, v.end());
    break;
  case FacePrimitive::Strip:
    // An odd count read backwards keeps each triangle's parity and so turns its winding; an even
    // count gets a leading repeat instead, which shifts every triangle to the other parity.
    if (v.size() % 2 == 1)
      std::reverse(v.begin(), v.end());
    else if (!v.empty())
      v.insert(v.begin(), v.front());
    break;
  }
}

int WindingNumber(const std::vector<std::vector<OutlinePoint>>& polygons, OutlinePoint p,
                  std::size_t skip) {
  int w = 0;
  for (std::size_t k = 0; k < polygons.size(); ++k) {
    if (k == skip) continue;
    const auto& poly = polygons[k];
    for (std::size_t i = 0, n = poly.size(); i < n; ++i) {
      const OutlinePoint a = poly[i], b = poly[(i + 1) % n];
      const double side = Cross(b - a, p - a);
      if (a.y <= p.y && b.y > p.y && side > 0) ++w;
      if (b.y <= p.y && a.y > p.y && side < 0) --w;
    }
  }
  return w;
}

bool Filled(int winding, FillRule rule) {
  return rule == FillRule::EvenOdd ? (winding % 2) != 0 : winding != 0;
}

double PolygonArea(const std::vector<OutlinePoint>& poly) {
  double area = 0;
  for (std::size_t i = 0, n = poly.size(); i < n; ++i)
    area += Cross(poly[i], poly[(i + 1) % n]);
  return 0.5 * area;
}

struct Segment {
  OutlinePoint a, b;
  std::size_t contour, index;
  double minX, maxX;
};

// Whether two segments share a point, touching and overlapping included.
bool SegmentsMeet(const Segment& s, const Segment& t) {
  constexpr double epsilon = 1e-9;
  if (std::min(s.a.y, s.b.y) > std::max(t.a.y, t.b.y) + epsilon ||
      std::min(t.a.y, t.b.y) > std::max(s.a.y, s.b.y) + epsilon)
    return false;
  const double ls = Length(s.b - s.a), lt = Length(t.b - t.a), tolerance = epsilon * ls * lt;
  const double d1 = Cross(s.b - s.a, t.a - s.a), d2 = Cross(s.b - s.a, t.b - s.a);
  if ((d1 > tolerance && d2 > tolerance) || (d1 < -tolerance && d2 < -tolerance)) return false;
  const double d3 = Cross(t.b - t.a, s.a - t.a), d4 = Cross(t.b - t.a, s.b - t.a);
  return !((d3 > tolerance && d4 > tolerance) || (d3 < -tolerance && d4 < -tolerance));
}

bool Neighbours(const Segment& s, const Segment& t,
                const std::vector<std::vector<OutlinePoint>>& contours) {
  if (s.contour != t.contour) return false;
  const std::size_t n = contours[s.contour].size();
  return (s.index + 1) % n == t.index || (t.index + 1) % n == s.index;
}

// Whether any two contours cross or touch, or a contour crosses itself: then the filled region's
// outline is not the contours themselves.
bool ContoursMeet(const std::vector<std::vector<OutlinePoint>>& contours) {
  std::vector<Segment> segments;
  for (std::size_t c = 0; c < contours.size(); ++c)
    for (std::size_t i = 0, n = contours[c].size(); i < n; ++i) {
      const OutlinePoint a = contours[c][i], b = contours[c][(i + 1) % n];
      segments.push_back({a, b, c, i, std::min(a.x, b.x), std::max(a.x, b.x)});
    }
  std::sort(segments.begin(), segments.end(),
            [](const Segment& s, const Segment& t) { return s.minX < t.minX; });
  for (std::size_t i = 0; i < segments.size(); ++i)
    for (std::size_t j = i + 1; j < segments.size() && segments[j].minX <= segments[i].maxX + 1e-9;
         ++j)
      if (!Neighbours(segments[i], segments[j], contours) && SegmentsMeet(segments[i], segments[j]))
        return true;
  return false;
}

// The contours that bound the filled region, each turned so that the solid lies on its left.
// Valid only for contours that do not meet: each then has one winding number on either side.
std::vector<std::vector<OutlinePoint>>
BoundaryOfSeparateContours(const std::vector<std::vector<OutlinePoint>>& contours, FillRule rule) {
  std::vector<std::vector<OutlinePoint>> loops;
  for (std::size_t c = 0; c < contours.size(); ++c) {
    const auto& contour = contours[c];
    // Probe at the middle of the longest edge, where no other contour can be.
    std::size_t longest = 0;
    for (std::size_t i = 1, n = contour.size(); i < n; ++i)
      if (Length(contour[(i + 1) % n] - contour[i]) >
          Length(contour[(longest + 1) % n] - contour[longest]))
        longest = i;
    const OutlinePoint probe = Mid(contour[longest], contour[(longest + 1) % contour.size()]);
    const int others = WindingNumber(contours, probe, c);
    // Crossing an edge from its right to its left raises the winding number by one.
    const int right = PolygonArea(contour) > 0 ? others : others - 1, left = right + 1;
    const bool solidLeft = Filled(left, rule), solidRight = Filled(right, rule);
    if (solidLeft == solidRight) continue; // inside the solid, or a contour around nothing
    loops.push_back(contour);
    if (solidRight) std::reverse(loops.back().begin(), loops.back().end());
  }
  return loops;
}

OutlinePoint OutwardNormal(OutlinePoint from, OutlinePoint to) {
  const OutlinePoint edge = to - from;
  return (1.0 / Length(edge)) * OutlinePoint{edge.y, -edge.x};
}

// The wall along a loop with the solid on its left, as one quad strip.
WallStrip Wall(const std::vector<OutlinePoint>& loop, double scale, double depth) {
  const std::size_t n = loop.size();
  if (n < 2) return {};                 // no edge, no wall
  std::vector<OutlinePoint> normals(n); // normals[i]: the wall from point i to point i + 1
  for (std::size_t i = 0; i < n; ++i)
    normals[i] = OutwardNormal(loop[i], loop[(i + 1) % n]);
  const double cornerCosine = std::cos(kCornerDegrees * std::numbers::pi / 180.0);
  const auto incoming = [&](std::size_t i) { return normals[(i + n - 1) % n]; };
  const auto corner = [&](std::size_t i) {
    const OutlinePoint a = incoming(i), b = normals[i];
    return a.x * b.x + a.y * b.y < cornerCosine;
  };
  const auto smooth = [&](std::size_t i) {
    const OutlinePoint sum = incoming(i) + normals[i];
    return (1.0 / Length(sum)) * sum;
  };
  WallStrip wall;
  const auto add = [&](std::size_t i, OutlinePoint normal) {
    const OutlinePoint p = scale * loop[i % n];
    wall.v.push_back({{p.x, p.y, 0}, {p.x, p.y, -depth}, {normal.x, normal.y, 0}});
  };
  // Start at a corner where there is one, so that the strip's two ends meet at a split.
  std::size_t start = 0;
  while (start < n && !corner(start))
    ++start;
  if (start == n) start = 0;
  const bool startCorner = corner(start);
  add(start, startCorner ? normals[start] : smooth(start));
  for (std::size_t k = 1; k < n; ++k) {
    const std::size_t i = (start + k) % n;
    if (corner(i)) {
      add(i, incoming(i));
      add(i, normals[i]);
    } else {
      add(i, smooth(i));
    }
  }
  add(start, startCorner ? incoming(start) : smooth(start));
  return wall;
}

Vec3 InEm(Vec3 p, double scale, double z) { return {p.x * scale, p.y * scale, z}; }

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
    gluTessCallback(t, GLU_TESS_VERTEX_DATA, Callback(OnVertex));
    gluTessCallback(t, GLU_TESS_END_DATA, Callback(OnEnd));
    gluTessCallback(t, GLU_TESS_COMBINE_DATA, Callback(OnCombine));
    gluTessCallback(t, GLU_TESS_ERROR_DATA, Callback(OnError));
    gluTessNormal(t, 0, 0, 1);
  }

  // Face primitives covering the polygons under the fill rule, or with `boundaryOnly` the loops
  // that bound the filled region (counter-clockwise around the solid, clockwise around holes), in
  // design units.
  TessCollector Tessellate(const std::vector<std::vector<OutlinePoint>>& polygons, FillRule rule,
                           bool boundaryOnly) {
    TessCollector collector;
    collector.boundaryOnly = boundaryOnly;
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
    gluTessProperty(t, GLU_TESS_BOUNDARY_ONLY, boundaryOnly ? GL_TRUE : GL_FALSE);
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

  // The outline of the filled region, each loop with the solid on its left. Contours that meet
  // go through the tessellator, which splits them where they cross and drops what lies inside.
  std::vector<std::vector<OutlinePoint>>
  Boundary(const std::vector<std::vector<OutlinePoint>>& contours, FillRule rule, bool& failed) {
    if (!ContoursMeet(contours)) return BoundaryOfSeparateContours(contours, rule);
    TessCollector boundary = Tessellate(contours, rule, true);
    failed = failed || boundary.failed;
    std::vector<std::vector<OutlinePoint>> loops;
    for (auto& loop : boundary.loops) {
      auto clean = CleanPolygon(std::move(loop));
      if (!clean.empty()) loops.push_back(std::move(clean));
    }
    return loops;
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

  TessCollector faces = impl_->Tessellate(mesh.contours, outline.fillRule, false);
  mesh.tessellationFailed = faces.failed;
  for (FacePrimitive& primitive : faces.faces) {
    const double area = SignedArea(primitive);
    if (!std::isfinite(area) || area == 0) continue;
    if (area < 0) Reverse(primitive);
    FacePrimitive back = primitive;
    for (Vec3& v : primitive.v)
      v = InEm(v, scale, 0);
    for (Vec3& v : back.v)
      v = InEm(v, scale, -extrusion);
    Reverse(back);
    mesh.front.push_back(std::move(primitive));
    mesh.back.push_back(std::move(back));
  }
  for (const auto& loop : impl_->Boundary(mesh.contours, outline.fillRule, mesh.tessellationFailed))
    mesh.walls.push_back(Wall(loop, scale, extrusion));
  return mesh;
}

std::vector<MeshTriangle> Triangles(const std::vector<FacePrimitive>& faces, Vec3 normal) {
  std::vector<MeshTriangle> out;
  for (const FacePrimitive& p : faces)
    ForEachTriangle(p, [&](Vec3 a, Vec3 b, Vec3 c) {
      if (TwiceArea(a, b, c) != 0) out.push_back({{a, b, c}, normal});
    });
  return out;
}

std::vector<MeshQuad> Quads(const WallStrip& wall) {
  std::vector<MeshQuad> out;
  for (std::size_t i = 0; i + 1 < wall.v.size(); ++i) {
    const WallVertex &a = wall.v[i], &b = wall.v[i + 1];
    const OutlinePoint from{a.front.x, a.front.y}, to{b.front.x, b.front.y};
    if (!(Length(to - from) > 0)) continue;
    const OutlinePoint n = OutwardNormal(from, to);
    out.push_back({{a.front, a.back, b.back, b.front}, {n.x, n.y, 0}});
  }
  return out;
}

std::size_t VertexCount(const GlyphMesh& mesh) {
  std::size_t count = 0;
  for (const auto* faces : {&mesh.front, &mesh.back})
    for (const FacePrimitive& p : *faces)
      count += p.v.size();
  for (const WallStrip& wall : mesh.walls)
    count += 2 * wall.v.size();
  return count;
}

} // namespace widokan
