// A program that gives its own classes and functions the names the framework's internals have.
// It must link with the framework, static or shared, and the framework must never call this
// program's definitions in place of its own: the program starts the application, builds a form
// with a rendering context and an outline font (which mesh glyphs), and counts its own calls.
#include "Glnapisy.h"
#include "ProgramEntry.h"
#include "Teksturowanie.h"
#include "Widokan.h"

#include <GL/gl.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {
int ownCalls = 0;
} // namespace

// The framework's internal names, with the signatures the framework once gave them globally.
struct OutlinePoint {
  double x, y;
};
struct GlyphOutline {};
struct FontObject {};
struct DeviceContext {};
class GlyphMesher {
public:
  GlyphMesher() { ++ownCalls; }
  ~GlyphMesher();
  int Build(const GlyphOutline& outline, double tolerance, double extrusion);
};
GlyphMesher::~GlyphMesher() { ++ownCalls; }
int GlyphMesher::Build(const GlyphOutline&, double, double) { return ++ownCalls; }
class OutlineFace {
public:
  OutlineFace(const std::string& file, int index);
};
OutlineFace::OutlineFace(const std::string&, int) { ++ownCalls; }
std::vector<OutlinePoint> CleanPolygon(std::vector<OutlinePoint> polygon) {
  ++ownCalls;
  return polygon;
}
void MeshGlyphs() { ++ownCalls; }
unsigned DefaultOutlineWorkers() { return static_cast<unsigned>(++ownCalls); }
std::string FindDataFile(const std::string& name, const std::filesystem::path&) {
  ++ownCalls;
  return name;
}
void InstallFailureHandlers() { ++ownCalls; }
void EnsureDisplayReachable() { ++ownCalls; }
void ReportEnvironmentFailure(const std::string&) { ++ownCalls; }
std::string PlatformName() {
  ++ownCalls;
  return "own";
}
bool WindowsCanBeShown() { return ++ownCalls > 0; }
bool ProgramCanRun() { return ++ownCalls > 0; }
bool WaitUntilExposed(TForm&, int) { return ++ownCalls > 0; }
double DevicePixelRatioOf(const DeviceContext*) { return ++ownCalls; }
unsigned GlyphIndexOf(const FontObject&, unsigned) { return static_cast<unsigned>(++ownCalls); }
char32_t AnsiToUnicode(unsigned char code) {
  ++ownCalls;
  return code;
}

class TScene : public TWidokan {
public:
  using TWidokan::TWidokan;
  void DrawActors() override {}
};

int main() {
  Application->Initialize();
  Application->SetDialogHandler([](const TDialogRequest&) {}); // the missing file's box
  {
    auto scene = Construct<TScene>(Application);
    const GLuint base = CreateOutlineFont(scene->Handle(), "Arial", true, false);
    glDeleteLists(base, 256);
    int width = 0, height = 0;
    delete[] LoadTextureImage("no such file.bmp", width, height);
  }
  Application->Shutdown();
  if (ownCalls != 0) {
    std::printf("the framework called %d of this program's own definitions\n", ownCalls);
    return 1;
  }
  // The program's own definitions are the ones it calls.
  GlyphMesher mesher;
  OutlineFace face("", 0);
  MeshGlyphs();
  InstallFailureHandlers();
  static_cast<void>(FindDataFile("x", {}));
  static_cast<void>(mesher.Build({}, 0, 0));
  std::printf("own definitions kept (%d calls)\n", ownCalls);
  return ownCalls == 6 ? 0 : 1;
}
