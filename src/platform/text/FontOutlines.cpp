// Outline glyph lists: FreeType outlines in design units, meshed by GlyphMesher on worker threads
// and compiled on the calling thread as lit polygons (or contour lines) that end with the glyph's
// advance.
#include "platform/core/DeviceContext.h"
#include "platform/text/FontFace.h"
#include "platform/text/GlyphMesh.h"

#include FT_ADVANCES_H
#include FT_OUTLINE_H

#include <GL/gl.h>

#include <algorithm>
#include <atomic>
#include <exception>
#include <functional>
#include <limits>
#include <new>
#include <thread>

#ifdef __linux__
#include <sched.h>

using namespace widokan;
#endif
#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace {

// 26.6 fixed point at the outline size is design units times 64.
constexpr double kUnitsPerDesignUnit = 64.0;

OutlinePoint ToPoint(const FT_Vector* v) {
  return {static_cast<double>(v->x) / kUnitsPerDesignUnit,
          static_cast<double>(v->y) / kUnitsPerDesignUnit};
}

GlyphOutline* Target(void* user) { return static_cast<GlyphOutline*>(user); }

int OnMoveTo(const FT_Vector* to, void* user) {
  Target(user)->contours.push_back({ToPoint(to), {}});
  return 0;
}
int AddSegment(void* user, OutlineSegment segment) {
  auto& contours = Target(user)->contours;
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

GLenum Mode(FacePrimitive::Kind kind) {
  switch (kind) {
  case FacePrimitive::Fan: return GL_TRIANGLE_FAN;
  case FacePrimitive::Strip: return GL_TRIANGLE_STRIP;
  case FacePrimitive::Triangles: break;
  }
  return GL_TRIANGLES;
}

void EmitFaces(const std::vector<FacePrimitive>& faces) {
  // Loose triangles share one batch; fans and strips each take their own.
  const auto loose = [](const FacePrimitive& p) { return p.kind == FacePrimitive::Triangles; };
  if (std::any_of(faces.begin(), faces.end(), loose)) {
    glBegin(GL_TRIANGLES);
    for (const FacePrimitive& p : faces)
      if (loose(p))
        for (const Vec3& v : p.v)
          Vertex(v);
    glEnd();
  }
  for (const FacePrimitive& p : faces) {
    if (p.kind == FacePrimitive::Triangles) continue;
    glBegin(Mode(p.kind));
    for (const Vec3& v : p.v)
      Vertex(v);
    glEnd();
  }
}

// Walls, then the back, then the front; every list leaves the front's normal (0, 0, 1) current:
// lit geometry drawn after the text without a normal of its own (a raster position, say) faces
// the viewer.
void EmitPolygons(const GlyphMesh& mesh) {
  for (const WallStrip& wall : mesh.walls) {
    glBegin(GL_QUAD_STRIP);
    for (const WallVertex& v : wall.v) {
      glNormal3f(static_cast<GLfloat>(v.normal.x), static_cast<GLfloat>(v.normal.y), 0.0f);
      Vertex(v.front);
      Vertex(v.back);
    }
    glEnd();
  }
  glNormal3f(0, 0, -1);
  EmitFaces(mesh.back);
  glNormal3f(0, 0, 1);
  EmitFaces(mesh.front);
  glNormal3f(0, 0, 1);
}

void EmitLines(const GlyphMesh& mesh, double scale) {
  for (const auto& contour : mesh.contours) {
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
  if (mesh.contours.empty()) return m;
  double minX = std::numeric_limits<double>::max(), maxX = -minX, minY = minX, maxY = -minX;
  for (const auto& contour : mesh.contours)
    for (OutlinePoint p : contour) {
      minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
      minY = std::min(minY, p.y), maxY = std::max(maxY, p.y);
    }
  m.gmfBlackBoxX = static_cast<FLOAT>((maxX - minX) * scale);
  m.gmfBlackBoxY = static_cast<FLOAT>((maxY - minY) * scale);
  m.gmfptGlyphOrigin = {static_cast<FLOAT>(minX * scale), static_cast<FLOAT>(maxY * scale)};
  return m;
}

// Processors this thread may run on.
unsigned UsableProcessors() {
  unsigned count = std::max(1u, std::thread::hardware_concurrency());
#ifdef __linux__
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) == 0)
    count = std::min(count, static_cast<unsigned>(std::max(1, CPU_COUNT(&set))));
#endif
  return count;
}

// What one meshing thread owns: a face and a tessellator.
struct GlyphWorkshop {
  GlyphWorkshop(const FontObject& font, double tolerance, double extrusion)
      : face(font.file, font.faceIndex), tolerance(tolerance), extrusion(extrusion) {
    if (GlyphWorkshopsFail()) throw std::bad_alloc();
  }
  GlyphMesh Build(FT_UInt glyph) const {
    return mesher.Build(face.Load(glyph), tolerance, extrusion);
  }
  OutlineFace face;
  mutable GlyphMesher mesher;
  double tolerance, extrusion;
};

// The meshes of a run of glyphs, made one glyph per task by worker threads and by the caller
// while it waits, handed to `use` on the calling thread in glyph order.
class GlyphMeshQueue {
public:
  GlyphMeshQueue(const FontObject& font, std::vector<FT_UInt> glyphs, double tolerance,
                 double extrusion)
      : font_(font), glyphs_(std::move(glyphs)), tolerance_(tolerance), extrusion_(extrusion),
        slots_(std::make_unique<Slot[]>(glyphs_.size())) {}

  void Run(unsigned workers, const std::function<void(std::size_t, const GlyphMesh&)>& use) {
    std::vector<std::jthread> threads;
    try {
      threads.reserve(workers);
      for (unsigned w = 0; w < workers; ++w)
        threads.emplace_back([this] { Work(); });
    } catch (const std::exception&) {
      // No thread or no memory for one: the caller meshes what the others do not.
    }
    std::unique_ptr<GlyphWorkshop> own;
    for (std::size_t i = 0; i < glyphs_.size(); ++i) {
      Slot& slot = slots_[i];
      while (!slot.ready.load(std::memory_order_acquire)) {
        const std::size_t task = next_.fetch_add(1);
        if (task < glyphs_.size())
          Mesh(own, task);
        else
          slot.ready.wait(false, std::memory_order_acquire);
      }
      use(i, slot.mesh);
      slot.mesh = GlyphMesh{};
    }
  }

private:
  struct Slot {
    GlyphMesh mesh;
    std::atomic<bool> ready{false};
  };

  void Work() {
    std::unique_ptr<GlyphWorkshop> workshop;
    for (std::size_t task = next_.fetch_add(1); task < glyphs_.size(); task = next_.fetch_add(1))
      Mesh(workshop, task);
  }

  // Nothing thrown leaves a worker thread (it would end the process): a glyph that cannot be
  // meshed, for want of memory for the workshop or the mesh, draws nothing. Its slot is filled all
  // the same, so that the caller never waits for it in vain.
  void Mesh(std::unique_ptr<GlyphWorkshop>& workshop, std::size_t task) noexcept {
    Slot& slot = slots_[task];
    try {
      if (!workshop) workshop = std::make_unique<GlyphWorkshop>(font_, tolerance_, extrusion_);
      slot.mesh = workshop->Build(glyphs_[task]);
    } catch (...) {
      slot.mesh = GlyphMesh{};
    }
    slot.ready.store(true, std::memory_order_release);
    slot.ready.notify_one();
  }

  const FontObject& font_;
  const std::vector<FT_UInt> glyphs_;
  const double tolerance_, extrusion_;
  std::unique_ptr<Slot[]> slots_;
  std::atomic<std::size_t> next_{0};
};

} // namespace

OutlineFace::OutlineFace(const std::string& file, int index) {
  FT_Library library = nullptr;
  if (FT_Init_FreeType(&library) != 0) return;
  library_.reset(library);
  FT_Face face = nullptr;
  if (FT_New_Face(library, file.c_str(), index, &face) != 0) return;
  std::unique_ptr<FT_FaceRec_, FtFaceDeleter> owned(face);
  if (!FT_IS_SCALABLE(face) || face->units_per_EM == 0) return;
  // At 72 dots per inch a point is a pixel: units_per_EM pixels to the em, 64 units each.
  const auto size = static_cast<FT_F26Dot6>(face->units_per_EM) * 64;
  if (FT_Set_Char_Size(face, 0, size, 72, 72) != 0) return;
  face_ = std::move(owned);
}

GlyphOutline OutlineFace::Load(FT_UInt glyph) const {
  GlyphOutline outline;
  if (!face_) return outline;
  FT_Face face = face_.get();
  outline.loaded = true;
  outline.glyphIndex = glyph;
  outline.unitsPerEm = face->units_per_EM;
  constexpr FT_Int32 flags = FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP | FT_LOAD_NO_AUTOHINT;
  if (FT_Load_Glyph(face, glyph, flags) == 0) {
    const FT_GlyphSlot slot = face->glyph;
    outline.advanceX = static_cast<double>(slot->advance.x) / kUnitsPerDesignUnit;
    outline.advanceY = static_cast<double>(slot->advance.y) / kUnitsPerDesignUnit;
    if (slot->format != FT_GLYPH_FORMAT_OUTLINE) return outline;
    outline.fillRule =
        (slot->outline.flags & FT_OUTLINE_EVEN_ODD_FILL) ? FillRule::EvenOdd : FillRule::NonZero;
    const FT_Outline_Funcs funcs{OnMoveTo, OnLineTo, OnConicTo, OnCubicTo, 0, 0};
    if (FT_Outline_Decompose(&slot->outline, &funcs, &outline) == 0) return outline;
  }
  // Rejected: no shape, but the advance that the font records, which needs no outline.
  outline.rejected = true;
  outline.contours.clear();
  FT_Fixed advance = 0;
  if (FT_Get_Advance(face, glyph, FT_LOAD_NO_SCALE, &advance) != 0) advance = 0;
  outline.advanceX = static_cast<double>(advance);
  outline.advanceY = 0;
  return outline;
}

GlyphOutline widokan::LoadGlyphOutline(HFONT font, DWORD code) {
  if (!font || !font->face) return GlyphOutline{};
  return OutlineFace(font->file, font->faceIndex).Load(GlyphIndexOf(*font, code));
}

#ifdef WIDOKAN_TEST_SEAMS
bool& widokan::GlyphWorkshopsFail() {
  static bool fail = false;
  return fail;
}
#endif

// Meshing 256 glyphs gains little beyond a few threads, and each thread that allocates may get
// a malloc arena of its own: the count stays the same on any larger machine.
unsigned widokan::DefaultOutlineWorkers() {
  return std::min(UsableProcessors(), MaxOutlineThreads) - 1;
}

void widokan::MeshGlyphs(const FontObject& font, DWORD first, DWORD count, double tolerance,
                         double extrusion, unsigned workers,
                         const std::function<void(std::size_t, const GlyphMesh&)>& use) {
  std::vector<FT_UInt> glyphs(count);
  for (DWORD i = 0; i < count; ++i)
    glyphs[i] = GlyphIndexOf(font, first + i);
  GlyphMeshQueue queue(font, std::move(glyphs), tolerance, extrusion);
  queue.Run(std::min<unsigned>(workers, count), use);
#ifdef __GLIBC__
  // The workers' meshes were freed into their threads' malloc arenas, which keep the pages;
  // give the free ones back to the system.
  if (workers > 0) malloc_trim(0);
#endif
}

BOOL widokan::UseFontOutlines(HFONT font, DWORD first, DWORD count, DWORD listBase, FLOAT deviation,
                              FLOAT extrusion, int format, GLYPHMETRICSFLOAT* metrics,
                              unsigned workers) {
  const bool usable = font && font->face && FT_IS_SCALABLE(font->face.get());
  const double unitsPerEm = usable ? font->face->units_per_EM : 1.0;
  if (!usable) {
    for (DWORD i = 0; i < count; ++i) {
      glNewList(listBase + i, GL_COMPILE);
      glEndList();
      if (metrics) metrics[i] = GLYPHMETRICSFLOAT{};
    }
    return FALSE;
  }
  // The deviation is a fraction of the em; 0 asks for the finest flattening, one design unit.
  const double tolerance = std::max(1.0, static_cast<double>(deviation) * unitsPerEm);
  MeshGlyphs(*font, first, count, tolerance, extrusion, workers,
             [&](std::size_t i, const GlyphMesh& mesh) {
               glNewList(listBase + static_cast<DWORD>(i), GL_COMPILE);
               if (format == WGL_FONT_LINES)
                 EmitLines(mesh, 1.0 / unitsPerEm);
               else
                 EmitPolygons(mesh);
               glTranslated(mesh.advanceX, mesh.advanceY, 0);
               glEndList();
               if (metrics) metrics[i] = Metrics(mesh, 1.0 / unitsPerEm);
             });
  return TRUE;
}

BOOL wglUseFontOutlinesA(HDC dc, DWORD first, DWORD count, DWORD listBase, FLOAT deviation,
                         FLOAT extrusion, int format, GLYPHMETRICSFLOAT* metrics) {
  return UseFontOutlines(dc ? dc->selectedFont : nullptr, first, count, listBase, deviation,
                         extrusion, format, metrics, DefaultOutlineWorkers());
}
