// Text benchmark: building the demo's six font blocks (three bitmap, three outline, 256 glyphs
// each) and drawing its five lines once, against FTGL building and drawing the same glyphs of
// the same font files. Prints the figures and the ratio; run on a display (Xvfb will do).
#include "FtglPeer.h"

#include "Glnapisy.h"
#include "Widokan.h"
#include "platform/Fonts.h"
#include "platform/GlyphMesh.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <thread>

namespace {

constexpr int kRounds = 5;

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

class BenchScene : public TWidokan {
public:
  using TWidokan::TWidokan;
  void DrawActors() override {}
};

double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

struct FontDeleter {
  void operator()(FontObject* font) const { DeleteObject(font); }
};
std::unique_ptr<FontObject, FontDeleter> Request(const Face& face) {
  return std::unique_ptr<FontObject, FontDeleter>(CreateFontA(
      30, 0, 0, 0, face.bold ? FW_BOLD : FW_DONTCARE, face.italic, FALSE, FALSE, ANSI_CHARSET,
      OUT_TT_PRECIS, CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY, 0, face.name));
}

struct Figures {
  double buildSeconds = 0, drawSeconds = 0;
};

Figures RunOurs(HWND window) {
  Figures figures;
  auto start = std::chrono::steady_clock::now();
  GLuint blocks[6];
  for (int i = 0; i < 6; ++i) {
    const Face& f = kFaces[i];
    blocks[i] = f.outline ? CreateOutlineFont(window, f.name, f.bold, f.italic)
                          : CreateBitmapFont(window, f.name, f.bold, f.italic);
  }
  glFinish();
  figures.buildSeconds = Seconds(start);

  start = std::chrono::steady_clock::now();
  for (const PeerLine& line : kLines) {
    if (kFaces[line.face].outline) {
      glPushMatrix();
      glTranslatef(line.x, line.y, line.z);
      PrintText(line.text, blocks[line.face]);
      glPopMatrix();
    } else {
      glRasterPos3f(line.x, line.y, line.z);
      PrintText(line.text, blocks[line.face]);
    }
  }
  glFinish();
  figures.drawSeconds = Seconds(start);
  for (GLuint base : blocks)
    glDeleteLists(base, 256);
  return figures;
}

// Triangles and vertices that the outline blocks hand to OpenGL (a wall quad counts as two
// triangles and four vertices), the points of the flattened contours, and the time the meshing
// alone takes.
void PrintOutlineSize() {
  long triangles = 0, vertices = 0, points = 0;
  GlyphMesher mesher;
  const auto start = std::chrono::steady_clock::now();
  for (const Face& face : kFaces) {
    if (!face.outline) continue;
    const auto font = Request(face);
    for (DWORD code = 0; code < 256; ++code) {
      const GlyphMesh mesh = mesher.Build(LoadGlyphOutline(font.get(), code), 1.0, 0.2);
      triangles += static_cast<long>(mesh.front.size() + mesh.back.size() + 2 * mesh.walls.size());
      vertices +=
          static_cast<long>(3 * (mesh.front.size() + mesh.back.size()) + 4 * mesh.walls.size());
      for (const auto& contour : mesh.contours)
        points += static_cast<long>(contour.size());
    }
  }
  const double seconds = Seconds(start);
  std::printf("outline blocks (3 x 256 glyphs): %ld triangles, %ld vertices, %ld contour points\n",
              triangles, vertices, points);
  std::printf("  of their build, outlines read and meshed without OpenGL: %.2f ms\n",
              1e3 * seconds);
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

} // namespace

int main() {
  Application->Initialize();
  auto scene = Construct<BenchScene>(Application);
  scene->SetClientSize(640, 480);
  scene->Show();
  for (int i = 0; i < 2000 && !scene->Exposed(); ++i) {
    Application->ProcessMessages();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }

  std::vector<PeerFace> peerFaces;
  for (const Face& face : kFaces) {
    const TFontDescription d = DescribeFont(Request(face).get());
    std::printf("%-18s %-5s %-6s -> %s %s (%s), %d px/em\n", face.name, face.bold ? "bold" : "",
                face.italic ? "italic" : "", d.family.c_str(), d.style.c_str(), d.file.c_str(),
                d.pixelsPerEm);
    peerFaces.push_back({d.file, d.pixelsPerEm, face.outline});
  }
  std::vector<wchar_t> unicodeOfCode(256);
  for (int c = 0; c < 256; ++c)
    unicodeOfCode[c] = static_cast<wchar_t>(AnsiToUnicode(BYTE(c)));

  std::vector<double> ourBuild, ourDraw, peerBuild, peerDraw;
  for (int round = 0; round < kRounds; ++round) {
    const Figures ours = RunOurs(scene->Handle());
    const PeerFigures peer = RunPeer(peerFaces, kLines, unicodeOfCode);
    if (!peer.ok) {
      std::printf("FTGL could not open the font files\n");
      return 1;
    }
    ourBuild.push_back(ours.buildSeconds), ourDraw.push_back(ours.drawSeconds);
    peerBuild.push_back(peer.buildSeconds), peerDraw.push_back(peer.drawSeconds);
  }
  PrintOutlineSize();
  const auto report = [](const char* what, const std::vector<double>& v) {
    std::printf("%-44s median %8.2f ms  min %8.2f ms\n", what, 1e3 * Median(v),
                1e3 * *std::min_element(v.begin(), v.end()));
  };
  std::printf("%d rounds, each: six blocks of 256 glyphs built, five lines drawn once\n", kRounds);
  report("ours: build (curves to 1 design unit)", ourBuild);
  report("FTGL: build (5 steps per curve)", peerBuild);
  report("ours: draw five lines", ourDraw);
  report("FTGL: draw five lines", peerDraw);
  std::printf("build time ours / FTGL: %.2f (target <= 1)\n", Median(ourBuild) / Median(peerBuild));
  scene.reset();
  Application->Shutdown();
  return 0;
}
