// Text benchmark: building the demo's six font blocks (three bitmap, three outline, 256 glyphs
// each), drawing its five lines, and the vertices the outline blocks hold, against FTGL building
// and drawing the same glyphs of the same font files in the same run. Prints the figures and
// the ratios ours / FTGL; run on a display (Xvfb will do).
#include "FtglPeer.h"
#include "VertexCounter.h"

#include "Glnapisy.h"
#include "Widokan.h"
#include "platform/Fonts.h"
#include "platform/core/Testing.h"
#include "platform/text/FontFace.h"
#include "platform/text/GlyphMesh.h"

#include <GL/gl.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <utility>

// The benchmark reaches the platform's internals.
using namespace widokan;

namespace {

constexpr int kBuildRounds = 7, kDrawRounds = 60;

// One requested font block. A block's place in kFaces is its number everywhere: PeerLine::face
// indexes kFaces, the list bases of OurBlocks and the face list given to PeerFonts, so all of them
// must keep the same order.
struct Face {
  const char* name;
  bool bold, italic, outline;
};
// The demo's blocks, in its order.
constexpr Face kFaces[] = {
    {"Arial CE", true, false, false},           {"Courier New CE", false, false, false},
    {"Times New Roman CE", false, true, false}, {"Arial CE", true, false, true},
    {"Courier New CE", false, false, true},     {"Times New Roman CE", false, true, true}};
// The demo's lines: block, text, position.
const std::vector<PeerLine> kLines = {{0, "Arial (pogrubiona)", -1.0f, 0.0f, 0.0f},
                                      {1, "Courier", -1.0f, -0.5f, 0.0f},
                                      {2, "Times (kursywa)", -1.0f, -1.0f, 0.0f},
                                      {3, "Arial 3D", -2.0f, 0.0f, 1.0f},
                                      {5, "Times 3D", -2.0f, -1.0f, 1.0f}};

// Gives the benchmark a window with an OpenGL context; the text is drawn by the timed calls in
// main, not by the scene.
class BenchScene : public TWidokan {
public:
  using TWidokan::TWidokan;
  void DrawActors() override {}
};

double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// Runs `work` and waits for OpenGL to finish it.
double Timed(const std::function<void()>& work) {
  // Commands queued earlier are finished first, so that their cost is not charged to `work`.
  glFinish();
  const auto start = std::chrono::steady_clock::now();
  work();
  // OpenGL may return before it has executed the commands, so without this second wait only their
  // submission would be timed.
  glFinish();
  return Seconds(start);
}

struct FontDeleter {
  void operator()(FontObject* font) const { DeleteObject(font); }
};
// Asks for a face with the demo's settings and hands the caller ownership of it. In GDI's
// convention a positive height such as 30 is a cell height, not an em size, which is why main
// takes the pixels per em from DescribeFont for the peer.
std::unique_ptr<FontObject, FontDeleter> Request(const Face& face) {
  return std::unique_ptr<FontObject, FontDeleter>(CreateFontA(
      30, 0, 0, 0, face.bold ? FW_BOLD : FW_DONTCARE, face.italic, FALSE, FALSE, ANSI_CHARSET,
      OUT_TT_PRECIS, CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY, 0, face.name));
}

// Our six blocks; `outlinesOnly` builds only the outline ones.
class OurBlocks {
public:
  explicit OurBlocks(HWND window) : window_(window) {}
  ~OurBlocks() { Delete(); }
  // The destructor deletes the display lists, so a copy would delete the same lists a second time.
  OurBlocks(const OurBlocks&) = delete;
  OurBlocks& operator=(const OurBlocks&) = delete;

  void Build(bool outlinesOnly = false) {
    // The lists of the previous build go first, so repeated builds do not pile up lists. In the
    // timed rounds this deletion is part of the measured time, as the clearing of the old fonts is
    // in PeerFonts::Build.
    Delete();
    for (std::size_t i = 0; i < std::size(kFaces); ++i) {
      const Face& f = kFaces[i];
      // A skipped bitmap block keeps base 0, so bitmap lines can be drawn only after a full build.
      if (outlinesOnly && !f.outline) continue;
      base_[i] = f.outline ? CreateOutlineFont(window_, f.name, f.bold, f.italic)
                           : CreateBitmapFont(window_, f.name, f.bold, f.italic);
    }
  }
  void Draw(const std::vector<PeerLine>& lines) const {
    for (const PeerLine& line : lines) {
      if (kFaces[line.face].outline) {
        // Extruded glyphs are geometry and follow the matrix; the push and pop keep this line's
        // translation, and whatever the glyphs add to it, away from the next line.
        glPushMatrix();
        glTranslatef(line.x, line.y, line.z);
        PrintText(line.text, base_[line.face]);
        glPopMatrix();
      } else {
        // The raster position is transformed by the current matrix when it is set, so it must come
        // before the text.
        glRasterPos3f(line.x, line.y, line.z);
        PrintText(line.text, base_[line.face]);
      }
    }
  }

private:
  void Delete() {
    // A base of 0 means that nothing is built. The exchange resets each base as it is deleted, so
    // a second Delete, for instance from the destructor after a Build, finds only live blocks. The
    // count of 256 has to match the lists that each block holds.
    for (GLuint& base : base_)
      if (base != 0) glDeleteLists(std::exchange(base, 0), 256);
  }
  HWND window_;
  GLuint base_[std::size(kFaces)] = {};
};

// Triangles that the outline blocks draw and the points of their flattened contours.
void PrintOutlineShape() {
  long triangles = 0, points = 0;
  GlyphMesher mesher;
  for (const Face& face : kFaces) {
    if (!face.outline) continue;
    const auto font = Request(face);
    for (DWORD code = 0; code < 256; ++code) {
      // The glyph is meshed directly, without display lists, with the same 0.2 depth that
      // CompareWorkers uses, so the triangles can be counted from the mesh.
      const GlyphMesh mesh = mesher.Build(LoadGlyphOutline(font.get(), code), 1.0, 0.2);
      triangles += static_cast<long>(Triangles(mesh.front, {0, 0, 1}).size() +
                                     Triangles(mesh.back, {0, 0, -1}).size());
      // Each wall quad counts as two triangles: a strip of 10 quads adds 20.
      for (const WallStrip& wall : mesh.walls)
        triangles += 2 * static_cast<long>(Quads(wall).size());
      for (const auto& contour : mesh.contours)
        points += static_cast<long>(contour.size());
    }
  }
  std::printf("outline blocks (3 x 256 glyphs): %ld triangles, %ld contour points\n", triangles,
              points);
}

// The three outline blocks built with every glyph meshed on the calling thread, and with the
// meshing spread over worker threads as the conversion does by default.
void CompareWorkers() {
  // The fonts are requested once, outside the timed part, so both variants measure the conversion
  // of the glyphs and not the font lookup.
  std::vector<std::unique_ptr<FontObject, FontDeleter>> fonts;
  for (const Face& face : kFaces)
    if (face.outline) fonts.push_back(Request(face));
  const auto build = [&](unsigned workers) {
    return Timed([&] {
      for (const auto& font : fonts) {
        // Every build makes fresh lists and deletes them again inside the timed work; both
        // variants carry this same cost.
        const GLuint base = glGenLists(256);
        UseFontOutlines(font.get(), 0, 256, base, 0, 0.2f, WGL_FONT_POLYGONS, nullptr, workers);
        glDeleteLists(base, 256);
      }
    });
  };
  std::vector<double> serial, parallel;
  // The two variants alternate, so a slow spell of the machine falls on both rather than on one of
  // them.
  for (int round = 0; round < kBuildRounds; ++round) {
    serial.push_back(build(0));
    parallel.push_back(build(DefaultOutlineWorkers()));
  }
  // Sorted so that the middle element is the median: with 7 rounds it is index 3. The printed
  // ratio is parallel over serial, so a value below 1 means that the workers save time.
  std::sort(serial.begin(), serial.end());
  std::sort(parallel.begin(), parallel.end());
  std::printf("outline blocks: all on one thread %.2f ms, with %u workers %.2f ms, ratio = %.2f\n",
              1e3 * serial[serial.size() / 2], DefaultOutlineWorkers(),
              1e3 * parallel[parallel.size() / 2],
              parallel[parallel.size() / 2] / serial[serial.size() / 2]);
}

double Median(std::vector<double> v);

// One bitmap block of the bold face at a small and a large size, built and then drawn once (a
// driver may prepare its own copy of the glyphs on that first draw), against FTGL.
void CompareBitmapSizes(HWND window, const std::string& file, const std::vector<wchar_t>& unicode) {
  // Its face is 0 because the peer is built below from a single face; our side prints straight
  // from the list base.
  const PeerLine line{0, "Arial (pogrubiona)", -1.0f, 0.0f, 0.0f};
  for (int pixels : {13, 215}) {
    std::vector<double> ours, peer;
    for (int round = 0; round < kBuildRounds; ++round) {
      ours.push_back(Timed([&] {
        const HDC dc = GetDC(window);
        // The negative height asks GDI for an em size instead of a cell height, so 13 means 13
        // pixels per em, the same unit that the peer's FaceSize gets.
        HFONT font =
            CreateFontA(-pixels, 0, 0, 0, FW_BOLD, FALSE, FALSE, FALSE, ANSI_CHARSET, OUT_TT_PRECIS,
                        CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY, 0, "Arial CE");
        const HGDIOBJ previous = SelectObject(dc, font);
        const GLuint base = glGenLists(256);
        wglUseFontBitmapsA(dc, 0, 256, base);
        // The old font is selected back before the new one is deleted, since GDI requires that a
        // font is no longer selected into a device context when it is deleted.
        SelectObject(dc, previous);
        DeleteObject(font);
        ReleaseDC(window, dc);
        glRasterPos3f(line.x, line.y, line.z);
        PrintText(line.text, base);
        glDeleteLists(base, 256);
      }));
      // A new object each round means that no glyph made in an earlier round is reused;
      // constructing it loads no font, so it stays outside the timing.
      PeerFonts fonts(unicode);
      peer.push_back(Timed([&] {
        fonts.Build({{file, pixels, false}});
        fonts.Draw({line});
      }));
    }
    std::printf("bitmap block at %3d px/em, built and drawn once: ours %.2f ms, FTGL %.2f ms, "
                "ratio = %.2f\n",
                pixels, 1e3 * Median(ours), 1e3 * Median(peer), Median(ours) / Median(peer));
  }
}

// Takes its values by copy, so sorting leaves the caller's rounds in their order. The list must
// not be empty. An even count gives the upper of the two middle values: for 60 draw rounds it is
// index 30, not an average.
double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// Times in seconds of the same work by both libraries; entries with the same index come from the
// same round.
struct Pair {
  std::vector<double> ours, peer;
};

// Prints the medians in milliseconds. A ratio below 1 means that ours is faster; the goal is only
// printed beside it and does not affect the exit code.
void Report(const char* what, const Pair& p, double goal) {
  const double ours = Median(p.ours), peer = Median(p.peer);
  std::printf("%-28s ours %8.3f ms  FTGL %8.3f ms  ratio = %.2f (goal <= %.1f)\n", what, 1e3 * ours,
              1e3 * peer, ours / peer, goal);
}

// Selects the lines of one kind. They keep their block numbers, so they still need the full set of
// six blocks in both libraries.
std::vector<PeerLine> LinesOf(bool outline) {
  std::vector<PeerLine> lines;
  for (const PeerLine& line : kLines)
    if (kFaces[line.face].outline == outline) lines.push_back(line);
  return lines;
}

} // namespace

int main() {
  Application->Initialize();
  auto scene = Construct<BenchScene>(Application);
  scene->SetClientSize(640, 480);
  scene->Show();
  // The measurements start only after the window is exposed, so that drawing has a visible target.
  WaitUntilExposed(*scene);

  std::vector<PeerFace> peerFaces, peerOutlineFaces;
  for (const Face& face : kFaces) {
    const TFontDescription d = DescribeFont(Request(face).get());
    std::printf("%-18s %-5s %-6s -> %s %s (%s), %d px/em\n", face.name, face.bold ? "bold" : "",
                face.italic ? "italic" : "", d.family.c_str(), d.style.c_str(), d.file.c_str(),
                d.pixelsPerEm);
    // The peer gets the very file and size that our font request resolved to, so both libraries
    // work on the same glyphs. One entry is added per kFaces entry, in order, which keeps the line
    // numbers valid.
    peerFaces.push_back({d.file, d.pixelsPerEm, face.outline});
    if (face.outline) peerOutlineFaces.push_back(peerFaces.back());
  }
  // All 256 entries are needed, because PeerFonts::Draw indexes this table with any 8-bit code.
  std::vector<wchar_t> unicodeOfCode(256);
  for (int c = 0; c < 256; ++c)
    unicodeOfCode[c] = static_cast<wchar_t>(AnsiToUnicode(BYTE(c)));

  OurBlocks ours(scene->Handle());
  PeerFonts peer(unicodeOfCode);

  // Vertices are counted during building because that is when the glyph geometry is sent into the
  // display lists; calling a finished list would not pass through the counting functions again.
  // Only outline blocks are built, as bitmap glyphs have no vertices to compare.
  vertex_counter::Start();
  ours.Build(true);
  const long ourVertices = vertex_counter::Stop();
  vertex_counter::Start();
  const bool peerBuilt = peer.Build(peerOutlineFaces);
  const long peerVertices = vertex_counter::Stop();
  if (!peerBuilt) {
    std::printf("FTGL could not open the font files\n");
    return 1;
  }

  Pair build;
  // Each round rebuilds all six blocks on both sides, the first one replacing the outline blocks
  // built for the vertex count. The blocks of the last round are those drawn below.
  for (int round = 0; round < kBuildRounds; ++round) {
    build.ours.push_back(Timed([&] { ours.Build(); }));
    build.peer.push_back(Timed([&] { peer.Build(peerFaces); }));
  }

  // Three lines are bitmap and two are extruded; timing them apart shows which kind accounts for a
  // difference in the combined figure.
  const std::vector<PeerLine> bitmapLines = LinesOf(false), outlineLines = LinesOf(true);
  Pair draw, drawBitmap, drawOutline;
  for (int round = 0; round < kDrawRounds; ++round) {
    draw.ours.push_back(Timed([&] { ours.Draw(kLines); }));
    draw.peer.push_back(Timed([&] { peer.Draw(kLines); }));
    drawBitmap.ours.push_back(Timed([&] { ours.Draw(bitmapLines); }));
    drawBitmap.peer.push_back(Timed([&] { peer.Draw(bitmapLines); }));
    drawOutline.ours.push_back(Timed([&] { ours.Draw(outlineLines); }));
    drawOutline.peer.push_back(Timed([&] { peer.Draw(outlineLines); }));
  }

  PrintOutlineShape();
  CompareWorkers();
  // The first face is the bold Arial CE bitmap one, the same face that CompareBitmapSizes requests
  // by name for our side.
  CompareBitmapSizes(scene->Handle(), peerFaces[0].file, unicodeOfCode);
  std::printf("outline vertices: ours %ld, FTGL %ld, ratio = %.2f (goal <= 1.1)\n", ourVertices,
              peerVertices, double(ourVertices) / double(peerVertices));
  std::printf("medians of %d build rounds and %d draw rounds, ours and FTGL interleaved\n",
              kBuildRounds, kDrawRounds);
  Report("build the six blocks", build, 0.6);
  Report("draw the five lines", draw, 0.8);
  Report("  of them the three bitmap", drawBitmap, 0.8);
  Report("  of them the two extruded", drawOutline, 0.8);
  scene.reset();
  Application->Shutdown();
  return 0;
}
