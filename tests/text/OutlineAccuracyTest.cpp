// The outline lists' boundary against the font's true curves: the exact curves are built here
// from the glyph's own points and tags, read unscaled, with the on-curve points implied between
// two off-curve points computed in floating point. Every boundary point of the walls must lie
// within one design unit of the curves, and every point of the curves within one design unit of
// the boundary. Run on the demo's faces (all 256 codes) and on a sample of glyphs of every other
// scalable face installed.
#include "TextTestSupport.h"

#include "platform/text/FontFace.h"
#include "platform/text/GlyphMesh.h"

#include <fontconfig/fontconfig.h>
#include <gtest/gtest.h>

#include FT_MULTIPLE_MASTERS_H

#include <cmath>
#include <unordered_map>

// The tests reach the platform's internals.
using namespace widokan;

namespace {

constexpr double kExtrusion = 0.2;
// The reference polylines follow the curves to this many design units.
constexpr double kReferenceError = 0.01;

using Polyline = std::vector<OutlinePoint>;

OutlinePoint Mid(OutlinePoint a, OutlinePoint b) { return {(a.x + b.x) / 2, (a.y + b.y) / 2}; }

void AddConic(OutlinePoint p0, OutlinePoint c, OutlinePoint p1, Polyline& out) {
  const double bend = std::hypot(p0.x - 2 * c.x + p1.x, p0.y - 2 * c.y + p1.y);
  const int n = std::max(1, static_cast<int>(std::ceil(std::sqrt(bend / (4 * kReferenceError)))));
  for (int k = 1; k <= n; ++k) {
    const double t = double(k) / n, u = 1 - t;
    out.push_back({u * u * p0.x + 2 * u * t * c.x + t * t * p1.x,
                   u * u * p0.y + 2 * u * t * c.y + t * t * p1.y});
  }
}

void AddCubic(OutlinePoint p0, OutlinePoint c1, OutlinePoint c2, OutlinePoint p1, Polyline& out) {
  const double bend = std::max(std::hypot(p0.x - 2 * c1.x + c2.x, p0.y - 2 * c1.y + c2.y),
                               std::hypot(c1.x - 2 * c2.x + p1.x, c1.y - 2 * c2.y + p1.y));
  const int n = std::max(1, static_cast<int>(std::ceil(std::sqrt(0.75 * bend / kReferenceError))));
  for (int k = 1; k <= n; ++k) {
    const double t = double(k) / n, u = 1 - t;
    out.push_back(
        {u * u * u * p0.x + 3 * u * u * t * c1.x + 3 * u * t * t * c2.x + t * t * t * p1.x,
         u * u * u * p0.y + 3 * u * u * t * c1.y + 3 * u * t * t * c2.y + t * t * t * p1.y});
  }
}

// One contour of the outline as a closed polyline that follows its curves.
Polyline ExactContour(const FT_Outline& outline, int first, int last) {
  struct Point {
    OutlinePoint p;
    char tag;
  };
  std::vector<Point> points;
  for (int i = first; i <= last; ++i)
    points.push_back({{double(outline.points[i].x), double(outline.points[i].y)},
                      static_cast<char>(FT_CURVE_TAG(outline.tags[i]))});
  // Start on the curve: at an on-curve point, or halfway between the first two off-curve ones.
  const auto on = std::find_if(points.begin(), points.end(),
                               [](const Point& p) { return p.tag == FT_CURVE_TAG_ON; });
  if (on != points.end()) {
    std::rotate(points.begin(), on, points.end());
  } else {
    points.insert(points.begin(), {Mid(points.back().p, points.front().p), FT_CURVE_TAG_ON});
  }
  points.push_back(points.front());
  Polyline out{points.front().p};
  for (std::size_t i = 1; i < points.size();) {
    const Point& p = points[i];
    if (p.tag == FT_CURVE_TAG_ON) {
      out.push_back(p.p);
      i += 1;
    } else if (p.tag == FT_CURVE_TAG_CONIC) {
      const Point& next = points[i + 1];
      const OutlinePoint end = next.tag == FT_CURVE_TAG_ON ? next.p : Mid(p.p, next.p);
      AddConic(out.back(), p.p, end, out);
      i += next.tag == FT_CURVE_TAG_ON ? 2 : 1;
    } else {
      AddCubic(out.back(), p.p, points[i + 1].p, points[i + 2].p, out);
      i += 3;
    }
  }
  return out;
}

// Segments filed by the grid cells their boxes cover, for nearest-distance queries up to the
// cell size.
class SegmentGrid {
public:
  static constexpr double kCell = 4.0;

  explicit SegmentGrid(const std::vector<Polyline>& lines) {
    for (const Polyline& line : lines)
      for (std::size_t i = 0; i + 1 < line.size(); ++i) {
        const OutlinePoint a = line[i], b = line[i + 1];
        segments_.emplace_back(a, b);
        for (long x = Cell(std::min(a.x, b.x)); x <= Cell(std::max(a.x, b.x)); ++x)
          for (long y = Cell(std::min(a.y, b.y)); y <= Cell(std::max(a.y, b.y)); ++y)
            cells_[{x, y}].push_back(segments_.size() - 1);
      }
  }
  // The distance to the nearest segment; exact up to kCell, larger ones come back as at least it.
  double Distance(OutlinePoint p) const {
    double nearest = INFINITY;
    const long cx = Cell(p.x), cy = Cell(p.y);
    for (long x = cx - 1; x <= cx + 1; ++x)
      for (long y = cy - 1; y <= cy + 1; ++y) {
        const auto found = cells_.find({x, y});
        if (found == cells_.end()) continue;
        for (std::size_t s : found->second)
          nearest =
              std::min(nearest, DistanceToSegment(p, segments_[s].first, segments_[s].second));
      }
    return nearest;
  }

private:
  static long Cell(double v) { return static_cast<long>(std::floor(v / kCell)); }
  std::vector<std::pair<OutlinePoint, OutlinePoint>> segments_;
  struct CellHash {
    std::size_t operator()(const std::pair<long, long>& c) const {
      return std::hash<long>()(c.first * 1000003L ^ c.second);
    }
  };
  std::unordered_map<std::pair<long, long>, std::vector<std::size_t>, CellHash> cells_;
};

int WindingNumber(const std::vector<Polyline>& lines, OutlinePoint p, std::size_t skip) {
  int w = 0;
  for (std::size_t k = 0; k < lines.size(); ++k) {
    if (k == skip) continue;
    for (std::size_t i = 0; i + 1 < lines[k].size(); ++i) {
      const OutlinePoint a = lines[k][i], b = lines[k][i + 1];
      const double side = (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
      if (a.y <= p.y && b.y > p.y && side > 0) ++w;
      if (b.y <= p.y && a.y > p.y && side < 0) --w;
    }
  }
  return w;
}

double SignedArea(const Polyline& line) {
  double area = 0;
  for (std::size_t i = 0; i + 1 < line.size(); ++i)
    area += line[i].x * line[i + 1].y - line[i + 1].x * line[i].y;
  return area / 2;
}

// Whether a point of contour `c` separates filled from empty, that is, lies on the outline of the
// filled region rather than inside the solid (where contours overlap) or around nothing.
bool OnFilledOutline(const std::vector<Polyline>& exact, std::size_t c, OutlinePoint p,
                     bool evenOdd) {
  const int others = WindingNumber(exact, p, c);
  const int right = SignedArea(exact[c]) > 0 ? others : others - 1, left = right + 1;
  const auto filled = [&](int w) { return evenOdd ? (w % 2) != 0 : w != 0; };
  return filled(left) != filled(right);
}

struct Deviation {
  double boundaryToCurve = 0, curveToBoundary = 0;
};

// How far the walls' boundary and the glyph's exact curves lie from each other, in design units.
Deviation Measure(FT_Face unscaled, FT_UInt glyph, const GlyphMesh& mesh, double unitsPerEm) {
  Deviation d;
  if (FT_Load_Glyph(unscaled, glyph, FT_LOAD_NO_SCALE) != 0) return d;
  const FT_Outline& outline = unscaled->glyph->outline;
  std::vector<Polyline> exact;
  for (int c = 0, first = 0; c < outline.n_contours; first = outline.contours[c] + 1, ++c)
    exact.push_back(ExactContour(outline, first, outline.contours[c]));
  std::vector<Polyline> boundary;
  for (const WallStrip& wall : mesh.walls) {
    boundary.emplace_back();
    for (const WallVertex& v : wall.v)
      boundary.back().push_back({v.front.x * unitsPerEm, v.front.y * unitsPerEm});
  }
  const SegmentGrid curves(exact), walls(boundary);
  for (const Polyline& line : boundary)
    for (OutlinePoint p : line)
      d.boundaryToCurve = std::max(d.boundaryToCurve, curves.Distance(p));
  const bool evenOdd = (outline.flags & FT_OUTLINE_EVEN_ODD_FILL) != 0;
  for (std::size_t c = 0; c < exact.size(); ++c)
    for (OutlinePoint p : exact[c]) {
      if (SignedArea(exact[c]) == 0) break; // a point or a line: it bounds nothing
      const double distance = walls.Distance(p);
      if (distance <= 1.0 || OnFilledOutline(exact, c, p, evenOdd))
        d.curveToBoundary = std::max(d.curveToBoundary, distance);
    }
  return d;
}

struct FaceFile {
  std::string file;
  int index = 0;
};

struct FtLibrary {
  FtLibrary() { FT_Init_FreeType(&library); }
  ~FtLibrary() { FT_Done_FreeType(library); }
  FtLibrary(const FtLibrary&) = delete;
  FtLibrary& operator=(const FtLibrary&) = delete;
  FT_Library library = nullptr;
};

// Measures the glyphs of the codes (through the face's Unicode map) or, with no codes, every
// `stride`-th glyph; fails for every glyph whose boundary strays more than one design unit.
void ExpectWithinOneUnit(const FaceFile& face, const std::vector<char32_t>& codes, int stride) {
  SCOPED_TRACE(face.file + " #" + std::to_string(face.index));
  FtLibrary library;
  FT_Face unscaled = nullptr;
  ASSERT_EQ(FT_New_Face(library.library, face.file.c_str(), face.index, &unscaled), 0);
  const std::unique_ptr<FT_FaceRec_, FtFaceDeleter> owner(unscaled);
  if (!FT_IS_SCALABLE(unscaled) || FT_HAS_MULTIPLE_MASTERS(unscaled))
    GTEST_SKIP() << "unscaled points of variable faces are rounded";
  FT_Select_Charmap(unscaled, FT_ENCODING_UNICODE);
  std::vector<FT_UInt> glyphs;
  for (char32_t c : codes)
    if (const FT_UInt g = FT_Get_Char_Index(unscaled, c)) glyphs.push_back(g);
  if (codes.empty())
    for (FT_Long g = 0; g < unscaled->num_glyphs; g += stride)
      glyphs.push_back(static_cast<FT_UInt>(g));

  const OutlineFace outlines(face.file, face.index);
  ASSERT_TRUE(outlines.Usable());
  GlyphMesher mesher;
  const double unitsPerEm = unscaled->units_per_EM;
  Deviation worst;
  for (FT_UInt g : glyphs) {
    const GlyphMesh mesh = mesher.Build(outlines.Load(g), 1.0, kExtrusion);
    const Deviation d = Measure(unscaled, g, mesh, unitsPerEm);
    EXPECT_LE(d.boundaryToCurve, 1.0 + kReferenceError) << "glyph " << g;
    EXPECT_LE(d.curveToBoundary, 1.0 + kReferenceError) << "glyph " << g;
    worst.boundaryToCurve = std::max(worst.boundaryToCurve, d.boundaryToCurve);
    worst.curveToBoundary = std::max(worst.curveToBoundary, d.curveToBoundary);
  }
  ::testing::Test::RecordProperty("worst", std::to_string(worst.boundaryToCurve) + " " +
                                               std::to_string(worst.curveToBoundary));
}

TEST(OutlineAccuracy, DemoFacesStayWithinOneDesignUnit) {
  const FontRequest requests[] = {{"Arial CE", true, false},
                                  {"Courier New CE", false, false},
                                  {"Times New Roman CE", false, true}};
  std::vector<char32_t> codes;
  codes.reserve(256);
  for (int c = 0; c < 256; ++c)
    codes.push_back(AnsiToUnicode(static_cast<BYTE>(c)));
  for (const FontRequest& request : requests) {
    const FontPtr font = RequestFont(request);
    ASSERT_NE(font->face, nullptr);
    EXPECT_NE(font->file.find("Liberation"), std::string::npos) << font->file;
    ExpectWithinOneUnit({font->file, font->faceIndex}, codes, 0);
  }
}

std::vector<FaceFile> InstalledFaces() {
  std::vector<FaceFile> faces;
  FcInit();
  FcPattern* pattern = FcPatternBuild(nullptr, FC_OUTLINE, FcTypeBool, FcTrue, FC_SCALABLE,
                                      FcTypeBool, FcTrue, nullptr);
  FcObjectSet* objects = FcObjectSetBuild(FC_FILE, FC_INDEX, nullptr);
  FcFontSet* set = FcFontList(nullptr, pattern, objects);
  for (int i = 0; set && i < set->nfont; ++i) {
    FcChar8* file = nullptr;
    int index = 0;
    if (FcPatternGetString(set->fonts[i], FC_FILE, 0, &file) != FcResultMatch) continue;
    FcPatternGetInteger(set->fonts[i], FC_INDEX, 0, &index);
    faces.push_back({reinterpret_cast<const char*>(file), index});
  }
  if (set) FcFontSetDestroy(set);
  FcObjectSetDestroy(objects);
  FcPatternDestroy(pattern);
  return faces;
}

TEST(OutlineAccuracy, EveryInstalledFaceStaysWithinOneDesignUnit) {
  const std::vector<FaceFile> faces = InstalledFaces();
  ASSERT_FALSE(faces.empty());
  // A spread of glyphs from each face: about 16 of them, whatever the face holds.
  for (const FaceFile& face : faces) {
    FtLibrary library;
    FT_Face probe = nullptr;
    if (FT_New_Face(library.library, face.file.c_str(), face.index, &probe) != 0) continue;
    const int stride = static_cast<int>(std::max<FT_Long>(1, probe->num_glyphs / 16));
    FT_Done_Face(probe);
    ExpectWithinOneUnit(face, {}, stride);
  }
}

} // namespace
