// The demo's scene written directly on Qt 6 and FTGL, without the framework: the anchor the demo is
// measured against. A QOpenGLWindow with a compatibility-profile context at the demo's client
// size; three FTBitmapFont and two FTExtrudeFont lines on the faces fontconfig matches for the
// demo's requests, at the demo's sizes; the demo's lights, material, camera and 10 ms spin; the
// three textures uploaded with mipmaps. FTGL makes each glyph on its first use.
//
//   probe_hand_written_scene                 spins until its window is closed (or 60 s)
//   probe_hand_written_scene --all-glyphs    the same, all 256 glyphs of all six fonts (the
//                                            unused extruded Courier too) made before the window
//                                            is shown, as the demo's blocks are
//   probe_hand_written_scene --time-frames N draws 50 + N frames back to back once exposed,
//                                            turning a degree a frame, and prints
//                                            "frame_us <median of the last N>", then exits
//
// Run it from the folder that holds tekstura1.bmp .. tekstura3.bmp.
#include <QGuiApplication>
#include <QImage>
#include <QOpenGLWindow>
#include <QSurfaceFormat>
#include <QTimer>

#include <FTGL/ftgl.h>
#include <GL/gl.h>
#include <GL/glu.h>
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kClientWidth = 868, kClientHeight = 475;
constexpr int kSpinIntervalMs = 10;
constexpr float kOutlineUnits = 72; // FTGL units per em of the extruded fonts, drawn at one unit
constexpr int kWarmUpFrames = 50;

struct FontRequest {
  const char* pattern;  // fontconfig pattern of the demo's request
  unsigned pixelsPerEm; // the demo's size for a 30-pixel cell on that face
};
constexpr FontRequest kBold{"Arial:bold", 27}, kMono{"Courier New", 26},
    kItalic{"Times New Roman:italic", 27};

std::string MatchFile(const char* pattern) {
  std::string file;
  FcPattern* request = FcNameParse(reinterpret_cast<const FcChar8*>(pattern));
  FcConfigSubstitute(nullptr, request, FcMatchPattern);
  FcDefaultSubstitute(request);
  FcResult result = FcResultNoMatch;
  if (FcPattern* match = FcFontMatch(nullptr, request, &result)) {
    FcChar8* value = nullptr;
    if (FcPatternGetString(match, FC_FILE, 0, &value) == FcResultMatch) file = (const char*)value;
    FcPatternDestroy(match);
  }
  FcPatternDestroy(request);
  return file;
}

std::unique_ptr<FTFont> BitmapFont(const FontRequest& request) {
  auto font = std::make_unique<FTBitmapFont>(MatchFile(request.pattern).c_str());
  font->FaceSize(request.pixelsPerEm);
  return font;
}

std::unique_ptr<FTFont> ExtrudeFont(const FontRequest& request) {
  auto font = std::make_unique<FTExtrudeFont>(MatchFile(request.pattern).c_str());
  font->FaceSize(static_cast<unsigned>(kOutlineUnits));
  font->Depth(0.2f * kOutlineUnits);
  font->UseDisplayList(true);
  return font;
}

// Makes all 256 glyphs of the font, codes as Windows-1252 like the demo's.
void MakeAllGlyphs(FTFont& font) {
  std::vector<wchar_t> codes;
  for (int c = 1; c < 256; ++c)
    if (c < 0x80 || c >= 0xA0) codes.push_back(static_cast<wchar_t>(c));
  font.Advance(codes.data(), static_cast<int>(codes.size()));
}

class Scene : public QOpenGLWindow {
public:
  Scene(bool allGlyphs, int timedFrames) : allGlyphs_(allGlyphs), timedFrames_(timedFrames) {
    QSurfaceFormat format;
    format.setProfile(QSurfaceFormat::CompatibilityProfile);
    format.setDepthBufferSize(16);
    format.setSwapInterval(0);
    setFormat(format);
    setTitle("hand-written scene");
    resize(kClientWidth, kClientHeight);
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      phi_ = std::fmod(phi_ + 1.0f, 360.0f); // the demo's spin: 10 and 1 degrees a second
      theta_ = std::fmod(theta_ + 0.1f, 360.0f);
      update();
    });
    // A timer of its own rather than QTimer::singleShot, whose slot object clang-analyzer takes
    // for a leak.
    timeFrames_.setSingleShot(true);
    QObject::connect(&timeFrames_, &QTimer::timeout, [this] { TimeFrames(); });
  }

  bool failed = false;

protected:
  void initializeGL() override {
    fonts_.push_back(BitmapFont(kBold));
    fonts_.push_back(BitmapFont(kMono));
    fonts_.push_back(BitmapFont(kItalic));
    fonts_.push_back(ExtrudeFont(kBold));
    fonts_.push_back(ExtrudeFont(kItalic));
    if (allGlyphs_) fonts_.push_back(ExtrudeFont(kMono));
    for (const auto& font : fonts_) {
      if (font->Error() != 0) {
        std::fprintf(stderr, "hand-written scene: a font file cannot be opened\n");
        failed = true;
        QCoreApplication::exit(1);
        return;
      }
      if (allGlyphs_) MakeAllGlyphs(*font);
    }

    glEnable(GL_DEPTH_TEST);
    glEnable(GL_RESCALE_NORMAL); // the extruded fonts are scaled down to one unit per em
    const GLfloat ambient[4] = {0.5f, 0.5f, 0.5f, 1.0f};
    glEnable(GL_LIGHTING);
    glEnable(GL_COLOR_MATERIAL);
    glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, ambient);
    const GLfloat light1Diffuse[4] = {0.5f, 0.5f, 0.5f, 1.0f};
    glLightfv(GL_LIGHT1, GL_DIFFUSE, light1Diffuse);
    glEnable(GL_LIGHT1);
    const GLfloat light4Position[4] = {0.0f, -10.0f, 10.0f, 1.0f};
    const GLfloat light4Diffuse[4] = {0.3f, 0.3f, 0.3f, 1.0f};
    const GLfloat white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    glLightfv(GL_LIGHT4, GL_POSITION, light4Position);
    glLightfv(GL_LIGHT4, GL_DIFFUSE, light4Diffuse);
    glLightfv(GL_LIGHT4, GL_SPECULAR, white);
    glLightf(GL_LIGHT4, GL_SPOT_CUTOFF, 60.0f);
    glEnable(GL_LIGHT4);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);

    glGenTextures(3, textures_);
    for (int k = 0; k < 3; ++k) {
      const QImage image = QImage(QString("tekstura%1.bmp").arg(k + 1))
                               .convertToFormat(QImage::Format_RGBA8888)
                               .mirrored();
      if (image.isNull()) continue;
      glBindTexture(GL_TEXTURE_2D, textures_[k]);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
      gluBuild2DMipmaps(GL_TEXTURE_2D, 3, image.width(), image.height(), GL_RGBA, GL_UNSIGNED_BYTE,
                        image.constBits());
    }
  }

  void resizeGL(int width, int height) override {
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    const double aspect = width ? double(height) / width : 1.0;
    glFrustum(-0.1, 0.1, -0.1 * aspect, 0.1 * aspect, 0.3, 100.0);
    glMatrixMode(GL_MODELVIEW);
  }

  void paintGL() override {
    if (failed) return;
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glLoadIdentity();
    gluLookAt(0, 0, 10, 0, 0, 0, 0, 1, 0);
    glRotatef(phi_, 0.0f, 1.0f, 0.0f);
    glRotatef(theta_, 1.0f, 0.0f, 0.0f);

    glColor3ub(255, 255, 255);
    const char* bitmapLines[3] = {"Arial (pogrubiona)", "Courier", "Times (kursywa)"};
    for (int i = 0; i < 3; ++i) {
      glRasterPos3f(-1.0f, -0.5f * static_cast<float>(i), 0.0f);
      fonts_[i]->Render(bitmapLines[i]);
    }

    const GLfloat white[4] = {1.0f, 1.0f, 1.0f, 1.0f}, black[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    glMaterialfv(GL_FRONT, GL_SPECULAR, white);
    glMateriali(GL_FRONT, GL_SHININESS, 100);
    const struct {
      float y, r, g, b;
      const char* text;
    } outlineLines[2] = {{0.0f, 1.0f, 1.0f, 0.0f, "Arial 3D"},
                         {-1.0f, 0.0f, 1.0f, 0.0f, "Times 3D"}};
    for (int i = 0; i < 2; ++i) {
      glPushMatrix();
      glTranslatef(-2.0f, outlineLines[i].y, 1.0f);
      glScalef(1 / kOutlineUnits, 1 / kOutlineUnits, 1 / kOutlineUnits);
      glColor3f(outlineLines[i].r, outlineLines[i].g, outlineLines[i].b);
      fonts_[3 + i]->Render(outlineLines[i].text);
      glPopMatrix();
    }
    glMaterialfv(GL_FRONT, GL_SPECULAR, black);
    glMateriali(GL_FRONT, GL_SHININESS, 0);
    glFlush();

    if (!started_) {
      started_ = true;
      if (timedFrames_ > 0)
        timeFrames_.start(0);
      else
        timer_.start(kSpinIntervalMs);
    }
  }

private:
  // Frames drawn and presented directly, each timed from its start to the swap's return.
  void TimeFrames() {
    std::vector<double> us;
    for (int i = 0; i < kWarmUpFrames + timedFrames_; ++i) {
      phi_ = std::fmod(phi_ + 1.0f, 360.0f);
      theta_ = std::fmod(theta_ + 0.1f, 360.0f);
      const auto start = std::chrono::steady_clock::now();
      makeCurrent();
      paintGL();
      context()->swapBuffers(context()->surface());
      const auto end = std::chrono::steady_clock::now();
      if (i >= kWarmUpFrames)
        us.push_back(std::chrono::duration<double, std::micro>(end - start).count());
      QCoreApplication::processEvents();
    }
    std::sort(us.begin(), us.end());
    std::printf("frame_us %.1f\n", us.empty() ? 0.0 : us[us.size() / 2]);
    std::fflush(stdout);
    QCoreApplication::quit();
  }

  bool allGlyphs_;
  int timedFrames_;
  bool started_ = false;
  float phi_ = 0, theta_ = 0;
  QTimer timer_;
  QTimer timeFrames_; // starts the timed frames from the event loop
  GLuint textures_[3] = {};
  std::vector<std::unique_ptr<FTFont>> fonts_;
};

} // namespace

int main(int argc, char** argv) {
  const char* platform = std::getenv("QT_QPA_PLATFORM");
  const char* display = std::getenv("DISPLAY");
  if ((!platform || std::strcmp(platform, "xcb") == 0) && (!display || !*display)) {
    std::fprintf(stderr, "hand-written scene: no X display (DISPLAY is not set)\n");
    return 1;
  }
  bool allGlyphs = false;
  int timedFrames = 0;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--all-glyphs") == 0)
      allGlyphs = true;
    else if (std::strcmp(argv[i], "--time-frames") == 0 && i + 1 < argc)
      timedFrames = std::max(1, std::atoi(argv[++i]));
  }
  QGuiApplication app(argc, argv);
  Scene scene(allGlyphs, timedFrames);
  scene.show();
  // A minute at most. A timer of our own: clang-analyzer takes the slot object that
  // QTimer::singleShot hands to Qt for a leak.
  QTimer limit;
  limit.setSingleShot(true);
  QObject::connect(&limit, &QTimer::timeout, &app, &QCoreApplication::quit);
  limit.start(60000);
  const int status = app.exec();
  return scene.failed ? 1 : status;
}
