// The demo's main form: construction state, the scene, the lights, the keys and the help box.
#include "Glnapisy.h"
#include "Teksturowanie.h"
#include "TestSupport.h"
#include "Unit1.h"
#include "platform/core/Testing.h"
#include "platform/text/FontRequests.h"

#include <GL/glu.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

// The tests reach the platform's internals.
using namespace widokan;

namespace fs = std::filesystem;

namespace {

class ProbeForm1 : public TForm1 {
public:
  using TForm1::TForm1;
  ~ProbeForm1() override { ExpectNoGlError(FDC, FRC); }
  void DrawScene() override {
    ++frames;
    texturingAtFrameStart = glIsEnabled(GL_TEXTURE_2D);
    TForm1::DrawScene();
  }
  void DrawActors() override {
    ++actorCalls;
    TForm1::DrawActors();
    glGetDoublev(GL_MODELVIEW_MATRIX, modelviewAfterActors);
    glGetFloatv(GL_CURRENT_RASTER_POSITION, rasterAfterActors);
  }
  void SetupLights() override {
    glGetDoublev(GL_MODELVIEW_MATRIX, modelviewAtLights);
    TForm1::SetupLights();
  }
  void Key(WORD key, TShiftState shift = {}) { SendMessageTo(*this, WM_KEYDOWN, key, 0, shift); }
  void WndProc(TMessage& message) override {
    if (message.Msg == WM_SIZE) sizes.emplace_back(message.WParam, message.LParam);
    TForm1::WndProc(message);
  }

  // Draws a frame whose "Times 3D" ends with a list that saves the lighting state on the
  // attribute stack, and makes that state current again: the material then reads back as it was
  // while the 3D text was drawn, until the next frame sets it anew.
  void DrawKeepingTheLightingOf3dText() {
    const GLuint probe = glGenLists(256);
    glNewList(probe + 'D', GL_COMPILE); // the last glyph of "Times 3D"
    glPopAttrib();                      // PrintText's list state: no glyph follows
    glPushAttrib(GL_LIGHTING_BIT);      // kept for the read-back
    glPushAttrib(GL_LIST_BIT);          // for PrintText to pop
    glEndList();
    GLint before = 0, after = 0;
    glGetIntegerv(GL_ATTRIB_STACK_DEPTH, &before);
    const GLuint times3d = std::exchange(FFonts[TForm1::TimesOutline], probe);
    DrawScene();
    FFonts[TForm1::TimesOutline] = times3d;
    glDeleteLists(probe, 256);
    glGetIntegerv(GL_ATTRIB_STACK_DEPTH, &after);
    ASSERT_EQ(after, before + 1) << "\"Times 3D\" was not drawn with its block";
    // Mesa applies a material change only when state is next read; without this read, the
    // frame's last material calls would land on top of the restored state.
    GLfloat pending[4];
    glGetMaterialfv(GL_FRONT, GL_SHININESS, pending);
    glPopAttrib();
  }

  int frames = 0, actorCalls = 0;
  std::vector<std::pair<WPARAM, LPARAM>> sizes; // of every WM_SIZE received
  bool texturingAtFrameStart = false;
  GLdouble modelviewAfterActors[16] = {};
  GLdouble modelviewAtLights[16] = {};
  GLfloat rasterAfterActors[4] = {};
  using TForm1::FDamping;
  using TForm1::FFonts;
  using TForm1::FNieruchomyPokoj;
  using TForm1::FPhi;
  using TForm1::FRotationTimer;
  using TForm1::FShowInfo;
  using TForm1::FSpeedPhi;
  using TForm1::FSpeedTheta;
  using TForm1::FTextures;
  using TForm1::FTheta;
};

// Runs each test in a fresh working directory holding the chosen texture files.
class Demo : public ::testing::Test {
protected:
  void UseTextures(std::initializer_list<const char*> names) {
    // One folder per process and test: the whole binary and its single tests may run at once.
    dir_ = fs::temp_directory_path() /
           ("widokan-demo-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    for (const char* name : names)
      fs::copy_file(fs::path(WIDOKAN_ASSETS_DIR) / name, dir_ / name);
    previous_ = fs::current_path();
    fs::current_path(dir_);
  }
  void TearDown() override {
    if (!previous_.empty()) fs::current_path(previous_);
    if (!dir_.empty()) fs::remove_all(dir_);
  }
  std::unique_ptr<ProbeForm1> MakeShown() {
    auto form = Construct<ProbeForm1>(Application);
    ShowExposed(*form, 400, 300);
    return form;
  }
  // Stops the spin and puts the scene in its start pose.
  static void Freeze(ProbeForm1& form) {
    form.FRotationTimer->SetEnabled(false);
    form.FPhi = form.FTheta = 0;
  }

private:
  fs::path dir_, previous_;
};

GLint BoundTexture() {
  GLint name = 0;
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &name);
  return name;
}

TEST_F(Demo, StateAfterConstruction) {
  UseTextures({"tekstura1.bmp", "tekstura2.bmp", "tekstura3.bmp"});
  DialogCapture capture;
  auto form = Construct<ProbeForm1>(Application);
  EXPECT_TRUE(capture.dialogs.empty());
  EXPECT_EQ(form->KolorTla(), 0);
  EXPECT_FALSE(form->FShowInfo);
  EXPECT_FALSE(form->Mgla());
  EXPECT_FALSE(form->NieruchomyPokoj());
  EXPECT_EQ(form->NatezenieSwiatlaOtoczenia(), 0.5f);
  EXPECT_TRUE(glIsEnabled(GL_BLEND));
  EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D)); // until the first frame after construction
  EXPECT_EQ(BoundTexture(), static_cast<GLint>(form->FTextures[2]));
  EXPECT_TRUE(form->FRotationTimer->Enabled());
  EXPECT_EQ(form->FSpeedPhi, 10.0f);
  EXPECT_EQ(form->FSpeedTheta, 1.0f);
  EXPECT_EQ(form->FDamping, 0.0f);
  EXPECT_EQ(form->Caption().rfind("Widokan, OpenGL ", 0), 0u);
  // The three property writes redraw, but nothing is rendered before the window is shown.
  EXPECT_EQ(form->frames, 3);
  EXPECT_EQ(form->actorCalls, 0);
}

// One line per font request, so that a row compares in one step and a mismatch shows every field.
std::string RequestText(const LOGFONTA& r) {
  std::ostringstream text;
  text << '"' << r.lfFaceName << "\" height " << r.lfHeight << " width " << r.lfWidth
       << " escapement " << r.lfEscapement << " orientation " << r.lfOrientation << " weight "
       << r.lfWeight << " italic " << int(r.lfItalic) << " underline " << int(r.lfUnderline)
       << " strike-out " << int(r.lfStrikeOut) << " charset " << int(r.lfCharSet) << " precision "
       << int(r.lfOutPrecision) << " clipping " << int(r.lfClipPrecision) << " quality "
       << int(r.lfQuality) << " pitch and family " << int(r.lfPitchAndFamily);
  return text.str();
}

// The request every block makes: only the face, the weight and italic vary.
std::string DemoRequest(const char* face, LONG weight, bool italic) {
  LOGFONTA r;
  std::snprintf(r.lfFaceName, sizeof r.lfFaceName, "%s", face);
  r.lfHeight = 30;
  r.lfWeight = weight;
  r.lfItalic = italic;
  r.lfCharSet = ANSI_CHARSET;
  r.lfOutPrecision = OUT_TT_PRECIS;
  r.lfClipPrecision = CLIP_DEFAULT_PRECIS;
  r.lfQuality = ANTIALIASED_QUALITY;
  r.lfPitchAndFamily = DEFAULT_PITCH | FF_DONTCARE;
  return RequestText(r);
}

// Bitmap glyph lists move the raster position, outline glyph lists the model-view matrix.
std::string BlockKind(GLuint base) {
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  glLoadIdentity();
  glRasterPos3f(0, 0, -1);
  GLfloat before[4], after[4], modelview[16];
  glGetFloatv(GL_CURRENT_RASTER_POSITION, before);
  glCallList(base + 'W');
  glGetFloatv(GL_CURRENT_RASTER_POSITION, after);
  glGetFloatv(GL_MODELVIEW_MATRIX, modelview);
  glPopMatrix();
  const bool raster = after[0] != before[0], matrix = modelview[12] != 0;
  return raster && !matrix ? "bitmap" : matrix && !raster ? "outline" : "neither";
}

using Values = std::vector<GLfloat>;

std::string Hex(GLenum value) {
  std::ostringstream text;
  text << "0x" << std::hex << value;
  return text.str();
}

// How many values a light or material parameter has.
int ValueCount(GLenum name) {
  switch (name) {
  case GL_SPOT_DIRECTION: return 3;
  case GL_AMBIENT:
  case GL_DIFFUSE:
  case GL_SPECULAR:
  case GL_POSITION:
  case GL_EMISSION: return 4;
  default: return 1;
  }
}
Values LightParameter(GLenum light, GLenum name) {
  GLfloat v[4] = {};
  glGetLightfv(light, name, v);
  return Values(v, v + ValueCount(name));
}
Values MaterialParameter(GLenum face, GLenum name) {
  GLfloat v[4] = {};
  glGetMaterialfv(face, name, v);
  return Values(v, v + ValueCount(name));
}

void ExpectValues(const Values& actual, const Values& expected, const std::string& what) {
  ASSERT_EQ(actual.size(), expected.size()) << what;
  for (size_t i = 0; i < expected.size(); ++i)
    EXPECT_NEAR(actual[i], expected[i], 1e-5 * std::max(1.0f, std::fabs(expected[i])))
        << what << " [" << i << "]";
}

// An object-space point in eye coordinates under a model-view matrix.
Values ToEye(const GLdouble* m, const Values& p) {
  Values eye(4);
  for (int row = 0; row < 4; ++row)
    eye[row] = static_cast<GLfloat>(m[row] * p[0] + m[4 + row] * p[1] + m[8 + row] * p[2] +
                                    m[12 + row] * p[3]);
  return eye;
}

// Everything the demo sets up, read back from OpenGL and the font system after construction
// and compared with its fixed values: font requests, lights, material, textures, window.
TEST_F(Demo, SetUpReadsBackAsItsConstants) {
  UseTextures({"tekstura1.bmp", "tekstura2.bmp", "tekstura3.bmp"});
  DialogCapture capture;
  const TFontRequestLog fonts;
  auto form = Construct<ProbeForm1>(Application);

  // Font blocks: the request each makes, in order, and the kind of lists it holds.
  const struct {
    const char* face;
    LONG weight;
    bool italic;
    const char* kind;
  } kBlocks[6] = {{"Arial CE", FW_BOLD, false, "bitmap"},
                  {"Courier New CE", FW_DONTCARE, false, "bitmap"},
                  {"Times New Roman CE", FW_DONTCARE, true, "bitmap"},
                  {"Arial CE", FW_BOLD, false, "outline"},
                  {"Courier New CE", FW_DONTCARE, false, "outline"},
                  {"Times New Roman CE", FW_DONTCARE, true, "outline"}};
  ASSERT_EQ(fonts.Requests().size(), 6u);
  for (int k = 0; k < 6; ++k) {
    EXPECT_EQ(RequestText(fonts.Requests()[k]),
              DemoRequest(kBlocks[k].face, kBlocks[k].weight, kBlocks[k].italic))
        << "block " << k;
    EXPECT_EQ(BlockKind(form->FFonts[k]), kBlocks[k].kind) << "block " << k;
  }

  // Lights: OpenGL's defaults, except what the demo sets. Positions are given in the object
  // coordinates in force when the lights were set up.
  const struct {
    int light;
    GLenum name;
    Values value;
  } kDemoLights[] = {{1, GL_DIFFUSE, {0.5f, 0.5f, 0.5f, 1.0f}},
                     {4, GL_POSITION, {0.0f, -10.0f, 10.0f, 1.0f}},
                     {4, GL_DIFFUSE, {0.3f, 0.3f, 0.3f, 1.0f}},
                     {4, GL_SPECULAR, {1.0f, 1.0f, 1.0f, 1.0f}},
                     {4, GL_SPOT_CUTOFF, {60.0f}}};
  for (int n = 0; n < 8; ++n) {
    std::vector<std::pair<GLenum, Values>> expected = {
        {GL_AMBIENT, {0, 0, 0, 1}},
        {GL_DIFFUSE, n == 0 ? Values{1, 1, 1, 1} : Values{0, 0, 0, 1}},
        {GL_SPECULAR, n == 0 ? Values{1, 1, 1, 1} : Values{0, 0, 0, 1}},
        {GL_POSITION, {0, 0, 1, 0}},
        {GL_SPOT_DIRECTION, {0, 0, -1}},
        {GL_SPOT_EXPONENT, {0}},
        {GL_SPOT_CUTOFF, {180}},
        {GL_CONSTANT_ATTENUATION, {1}},
        {GL_LINEAR_ATTENUATION, {0}},
        {GL_QUADRATIC_ATTENUATION, {0}}};
    for (const auto& row : kDemoLights)
      for (auto& [name, value] : expected)
        if (row.light == n && row.name == name)
          value = name == GL_POSITION ? ToEye(form->modelviewAtLights, row.value) : row.value;
    for (const auto& [name, value] : expected)
      ExpectValues(LightParameter(GL_LIGHT0 + n, name), value,
                   "light " + std::to_string(n) + " parameter " + Hex(name));
    EXPECT_EQ(glIsEnabled(GL_LIGHT0 + n), n == 1 || n == 4) << "light " << n;
  }
  GLfloat model[4];
  glGetFloatv(GL_LIGHT_MODEL_AMBIENT, model);
  ExpectValues(Values(model, model + 4), {0.5f, 0.5f, 0.5f, 1.0f}, "light model ambient");

  // Material: a highlight on the front faces of the 3D text only, OpenGL's defaults after it.
  // Frames draw only on a window that shows them.
  form->Show();
  ASSERT_TRUE(WaitUntilExposed(*form));
  const struct {
    bool during3dText;
    GLenum face, name;
    Values value;
  } kMaterial[] = {
      {true, GL_FRONT, GL_SPECULAR, {1, 1, 1, 1}}, {true, GL_FRONT, GL_SHININESS, {100}},
      {true, GL_BACK, GL_SPECULAR, {0, 0, 0, 1}},  {true, GL_BACK, GL_SHININESS, {0}},
      {true, GL_FRONT, GL_EMISSION, {0, 0, 0, 1}}, {false, GL_FRONT, GL_SPECULAR, {0, 0, 0, 1}},
      {false, GL_FRONT, GL_SHININESS, {0}},        {false, GL_BACK, GL_SPECULAR, {0, 0, 0, 1}},
      {false, GL_BACK, GL_SHININESS, {0}}};
  for (const bool during : {false, true}) {
    if (during)
      form->DrawKeepingTheLightingOf3dText();
    else
      form->DrawScene();
    for (const auto& row : kMaterial)
      if (row.during3dText == during)
        ExpectValues(MaterialParameter(row.face, row.name), row.value,
                     std::string(during ? "during" : "after") + " the 3D text, material " +
                         Hex(row.face) + " " + Hex(row.name));
  }

  // Textures: texture k holds file k as three components, linearly filtered, with every level
  // down to 1 x 1 of the 128 x 128 images; wrap and environment at OpenGL's defaults.
  const std::pair<GLenum, GLint> kParameters[] = {{GL_TEXTURE_MAG_FILTER, GL_LINEAR},
                                                  {GL_TEXTURE_MIN_FILTER, GL_LINEAR},
                                                  {GL_TEXTURE_WRAP_S, GL_REPEAT},
                                                  {GL_TEXTURE_WRAP_T, GL_REPEAT}};
  const int kLevelSizes[] = {128, 64, 32, 16, 8, 4, 2, 1, 0};
  const char* const kFiles[3] = {"tekstura1.bmp", "tekstura2.bmp", "tekstura3.bmp"};
  GLint environment = 0;
  glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &environment);
  EXPECT_EQ(environment, GL_MODULATE);
  for (int k = 0; k < 3; ++k) {
    glBindTexture(GL_TEXTURE_2D, form->FTextures[k]);
    for (auto [name, value] : kParameters) {
      GLint actual = 0;
      glGetTexParameteriv(GL_TEXTURE_2D, name, &actual);
      EXPECT_EQ(actual, value) << "texture " << k << " parameter 0x" << std::hex << name;
    }
    for (int level = 0; level < int(std::size(kLevelSizes)); ++level) {
      GLint width = -1, height = -1, format = 0, red = 0, alpha = -1;
      glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_WIDTH, &width);
      glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_HEIGHT, &height);
      EXPECT_EQ(width, kLevelSizes[level]) << "texture " << k << " level " << level;
      EXPECT_EQ(height, kLevelSizes[level]) << "texture " << k << " level " << level;
      if (kLevelSizes[level] == 0) continue;
      glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_INTERNAL_FORMAT, &format);
      glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_RED_SIZE, &red);
      glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_ALPHA_SIZE, &alpha);
      EXPECT_TRUE(format == 3 || format == GL_RGB) << "texture " << k << " level " << level;
      EXPECT_GT(red, 0) << "texture " << k << " level " << level;
      EXPECT_EQ(alpha, 0) << "texture " << k << " level " << level; // three components
    }
    int width = 0, height = 0;
    const std::unique_ptr<unsigned int[]> image(LoadTextureImage(kFiles[k], width, height));
    ASSERT_TRUE(image && width == 128 && height == 128) << kFiles[k];
    std::vector<unsigned char> texels(size_t(width) * height * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
    const auto* bytes = reinterpret_cast<const unsigned char*>(image.get());
    size_t differing = 0;
    for (size_t i = 0; i < texels.size(); ++i)
      differing += i % 4 != 3 && texels[i] != bytes[i];
    EXPECT_EQ(differing, 0u) << "texture " << k << " does not hold " << kFiles[k];
  }

  // The stored window settings.
  EXPECT_EQ(form->Left(), 193);
  EXPECT_EQ(form->Top(), 169);
  EXPECT_EQ(form->Width(), 870);
  EXPECT_EQ(form->Height(), 500);
  EXPECT_TRUE(form->KeyPreview());
  EXPECT_TRUE(capture.dialogs.empty());
}

// The stored caption, which construction replaces before the window is ever shown.
TEST_F(Demo, StoredCaptionIsForm1) {
  const ProbeForm1 form(Application); // without the construction steps that need the window
  EXPECT_EQ(form.Caption(), "Form1");
}

TEST_F(Demo, MissingTexturesAreReportedInOrderBeforeTheWindowShows) {
  UseTextures({});
  DialogCapture capture;
  auto form = Construct<ProbeForm1>(Application);
  ASSERT_EQ(capture.dialogs.size(), 3u);
  for (int k = 0; k < 3; ++k) {
    EXPECT_EQ(capture.dialogs[k].Text,
              "Brak pliku tekstury tekstura" + std::to_string(k + 1) + ".bmp");
    EXPECT_FALSE(capture.dialogs[k].OwnerVisible);
  }
  ShowExposed(*form, 400, 300);
  const int frames = form->frames;
  EXPECT_TRUE(PumpUntil([&] { return form->frames > frames; })); // it runs normally
  EXPECT_EQ(capture.dialogs.size(), 3u);
}

TEST_F(Demo, OnlyTheFirstTextureStaysBound) {
  UseTextures({"tekstura1.bmp"});
  DialogCapture capture;
  auto form = MakeShown();
  EXPECT_EQ(capture.dialogs.size(), 2u);
  const int frames = form->frames;
  EXPECT_TRUE(PumpUntil([&] { return form->frames > frames + 2; }));
  EXPECT_EQ(BoundTexture(), static_cast<GLint>(form->FTextures[0]));
}

TEST_F(Demo, CloseDeletesEveryListAndTexture) {
  UseTextures({"tekstura2.bmp"});
  DialogCapture capture;
  auto form = MakeShown();
  const auto textures = std::to_array(form->FTextures);
  const auto fonts = std::to_array(form->FFonts);
  form->Close();
  for (GLuint name : textures)
    EXPECT_FALSE(glIsTexture(name));
  for (GLuint base : fonts)
    for (GLuint i = 0; i < 256; ++i)
      ASSERT_FALSE(glIsList(base + i)) << base << "+" << i;
}

// Window coordinates of an object-space point under the current matrices.
std::array<double, 3> Project(const GLdouble* modelview, double x, double y, double z) {
  GLdouble projection[16];
  GLint viewport[4];
  glGetDoublev(GL_PROJECTION_MATRIX, projection);
  glGetIntegerv(GL_VIEWPORT, viewport);
  std::array<double, 3> w{};
  gluProject(x, y, z, modelview, projection, viewport, &w[0], &w[1], &w[2]);
  return w;
}

TEST_F(Demo, SceneDrawsTheFiveLinesWhereTheyBelong) {
  UseTextures({"tekstura1.bmp", "tekstura2.bmp", "tekstura3.bmp"});
  auto form = MakeShown();
  Freeze(*form);
  form->DrawScene();

  // The object transform at the default camera: the eye 10 units away.
  const GLdouble object[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, -10, 1};
  // What the actors leave: (-2, -1, 1) plus the advance of "Times 3D" along X.
  const GLdouble* m = form->modelviewAfterActors;
  EXPECT_GT(m[12], -2.0 + 2.0);
  EXPECT_LT(m[12], -2.0 + 6.0);
  EXPECT_NEAR(m[13], -1.0, 1e-6);
  EXPECT_NEAR(m[14], -9.0, 1e-6);

  // The last bitmap line ends on the baseline through (-1, -1, 0), right of its start.
  const auto times = Project(object, -1, -1, 0);
  EXPECT_NEAR(form->rasterAfterActors[1], times[1], 0.5);
  EXPECT_GT(form->rasterAfterActors[0], times[0] + 100);

  // Bitmap text is white, "Arial 3D" yellow and "Times 3D" green, each next to its anchor.
  const auto frame = ReadFrame(*form);
  const int width = form->ClientWidth(), height = form->ClientHeight();
  auto count = [&](std::array<double, 3> anchor, int w, int h, auto predicate) {
    int n = 0;
    for (int y = std::max(0, int(anchor[1]) - 4); y < std::min(height, int(anchor[1]) + h); ++y)
      for (int x = std::max(0, int(anchor[0])); x < std::min(width, int(anchor[0]) + w); ++x) {
        const unsigned char* p = &frame[(size_t(y) * width + x) * 4];
        n += predicate(p[0], p[1], p[2]);
      }
    return n;
  };
  auto white = [](int r, int g, int b) { return r > 200 && g > 200 && b > 200; };
  auto yellow = [](int r, int g, int b) { return r > 120 && g > 120 && b < 60; };
  auto green = [](int r, int g, int b) { return r < 60 && g > 120 && b < 60; };
  EXPECT_GT(count(Project(object, -1, 0, 0), 120, 30, white), 50);
  EXPECT_GT(count(Project(object, -1, -0.5, 0), 60, 30, white), 30);
  EXPECT_GT(count(times, 100, 30, white), 30);
  EXPECT_GT(count(Project(object, -2, 0, 1), 150, 50, yellow), 200);
  EXPECT_GT(count(Project(object, -2, -1, 1), 150, 50, green), 200);

  EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
}

TEST_F(Demo, BitmapTextTakesTheLitRasterColour) {
  UseTextures({});
  DialogCapture capture;
  auto form = MakeShown();
  Freeze(*form);
  form->DrawScene();
  GLfloat colour[4];
  glGetFloatv(GL_CURRENT_RASTER_COLOR, colour);
  // Ambient 0.5 plus light 1 head-on: the glyph lists leave the front face's normal current.
  EXPECT_NEAR(colour[0], 1.0f, 0.01f);
  form->Key('1');
  form->Key('4');
  glGetFloatv(GL_CURRENT_RASTER_COLOR, colour);
  EXPECT_NEAR(colour[0], 0.5f, 0.01f); // the ambient light alone
}

struct ToggleCase {
  WORD key;
  GLenum capability;
};

TEST_F(Demo, KeysSwitchCapabilitiesAndRedrawOnce) {
  UseTextures({});
  DialogCapture capture;
  auto form = MakeShown();
  Freeze(*form);
  const ToggleCase cases[] = {{'0', GL_LIGHT0},      {'1', GL_LIGHT1}, {'2', GL_LIGHT2},
                              {'3', GL_LIGHT3},      {'4', GL_LIGHT4}, {'5', GL_LIGHT5},
                              {'6', GL_LIGHT6},      {'7', GL_LIGHT7}, {'B', GL_BLEND},
                              {'A', GL_POINT_SMOOTH}};
  for (const ToggleCase& c : cases) {
    const bool before = glIsEnabled(c.capability);
    int frames = form->frames;
    form->Key(c.key);
    EXPECT_NE(bool(glIsEnabled(c.capability)), before) << char(c.key);
    EXPECT_EQ(form->frames, frames + 1);
    form->Key(c.key);
    EXPECT_EQ(bool(glIsEnabled(c.capability)), before) << char(c.key);
  }
  // T switches texturing for the part of the next frame before the actors, which turn it off.
  for (const bool on : {false, true}) {
    if (on)
      glEnable(GL_TEXTURE_2D);
    else
      glDisable(GL_TEXTURE_2D);
    form->Key('T');
    EXPECT_EQ(form->texturingAtFrameStart, !on);
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D)); // the redraw ended with texturing off again
  }
  // N flips the room, M the fog (two frames: the setter's and the key's own).
  form->Key('N');
  EXPECT_TRUE(form->NieruchomyPokoj());
  form->Key('N');
  EXPECT_FALSE(form->NieruchomyPokoj());
  const int frames = form->frames;
  form->Key('M');
  EXPECT_TRUE(form->Mgla());
  EXPECT_EQ(form->frames, frames + 2);
  form->Key('M');
  EXPECT_FALSE(form->Mgla());
}

TEST_F(Demo, ModifiersAndUnlistedKeysOnlyRedraw) {
  UseTextures({});
  DialogCapture capture;
  auto form = MakeShown();
  Freeze(*form);
  struct Case {
    WORD key;
    TShiftState shift;
  };
  const Case cases[] = {{VK_OEM_PLUS, TShiftState::ssShift},
                        {'B', TShiftState::ssCtrl},
                        {'1', TShiftState::ssAlt},
                        {'M', TShiftState::ssShift},
                        {'8', {}},
                        {'9', {}},
                        {'Q', {}},
                        {VK_LEFT, {}}};
  for (const Case& c : cases) {
    const int frames = form->frames;
    form->Key(c.key, c.shift);
    EXPECT_EQ(form->frames, frames + 1) << c.key;
    EXPECT_EQ(form->NatezenieSwiatlaOtoczenia(), 0.5f);
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
    EXPECT_TRUE(glIsEnabled(GL_LIGHT1));
    EXPECT_FALSE(glIsEnabled(GL_FOG));
  }
}

TEST_F(Demo, AntialiasingFollowsPointSmoothingAlone) {
  UseTextures({});
  DialogCapture capture;
  auto form = MakeShown();
  const GLenum kSmoothing[3] = {GL_POINT_SMOOTH, GL_LINE_SMOOTH, GL_POLYGON_SMOOTH};
  const std::array<bool, 3> kStarts[] = {
      {false, true, false}, {false, false, true}, {true, false, true}, {true, true, false}};
  for (const auto& start : kStarts) {
    for (int i = 0; i < 3; ++i)
      if (start[i])
        glEnable(kSmoothing[i]);
      else
        glDisable(kSmoothing[i]);
    form->Key('A');
    for (int i = 0; i < 3; ++i)
      EXPECT_EQ(bool(glIsEnabled(kSmoothing[i])), !start[0])
          << "smoothing " << i << " from " << start[0] << start[1] << start[2];
  }
}

TEST_F(Demo, AmbientStepsSaturateAtBothEnds) {
  UseTextures({});
  DialogCapture capture;
  auto form = MakeShown();
  Freeze(*form);
  int frames = form->frames;
  for (int i = 0; i < 50; ++i)
    form->Key(VK_OEM_PLUS);
  EXPECT_EQ(form->frames, frames + 100); // the setter's frame and the key's own
  EXPECT_EQ(form->NatezenieSwiatlaOtoczenia(), 0.9999995f);
  form->Key(VK_OEM_PLUS);
  EXPECT_EQ(form->NatezenieSwiatlaOtoczenia(), 1.0f);
  form->Key(VK_OEM_PLUS);
  EXPECT_EQ(form->NatezenieSwiatlaOtoczenia(), 1.0f);

  form->SetNatezenieSwiatlaOtoczenia(0.5f);
  for (int i = 0; i < 50; ++i)
    form->Key(VK_OEM_MINUS);
  EXPECT_NEAR(form->NatezenieSwiatlaOtoczenia(), 0.00000018f, 0.00000002f);
  EXPECT_GT(form->NatezenieSwiatlaOtoczenia(), 0.0f);
  form->Key(VK_OEM_MINUS);
  EXPECT_EQ(form->NatezenieSwiatlaOtoczenia(), 0.0f);
  form->Key(VK_OEM_MINUS);
  EXPECT_EQ(form->NatezenieSwiatlaOtoczenia(), 0.0f);
}

TEST_F(Demo, LightingSetUpRestoresBlendingAndTheDemoLights) {
  UseTextures({});
  DialogCapture capture;
  auto form = MakeShown();
  form->Key('B');
  form->Key('1');
  form->Key('4');
  form->Key('0');
  ASSERT_FALSE(glIsEnabled(GL_BLEND));
  SendMessageTo(*form, WM_SIZE);
  EXPECT_TRUE(glIsEnabled(GL_BLEND));
  EXPECT_TRUE(glIsEnabled(GL_LIGHT1));
  EXPECT_TRUE(glIsEnabled(GL_LIGHT4));
  EXPECT_TRUE(glIsEnabled(GL_LIGHT0)); // a light the demo does not set up keeps its state
}

// Minimising and restoring through the window system each send a size message, with the client
// size of the restored window, and so set up the lighting again.
TEST_F(Demo, MinimiseAndRestoreSetUpTheLightingAgain) {
  if (PlatformName() == "wayland") GTEST_SKIP() << "a Wayland client is told nothing of minimising";
  UseTextures({});
  DialogCapture capture;
  auto form = MakeShown();
  const std::pair<WPARAM, LPARAM> minimised{SIZE_MINIMIZED, MakeMouseLParam(400, 300)},
      restored{SIZE_RESTORED, MakeMouseLParam(400, 300)};
  for (const auto& [command, expected] :
       {std::pair{SC_MINIMIZE, minimised}, std::pair{SC_RESTORE, restored}}) {
    const auto& size = expected; // clang 14 lambdas cannot capture a structured binding
    SCOPED_TRACE(command == SC_MINIMIZE ? "minimise" : "restore");
    form->Key('1');
    ASSERT_FALSE(glIsEnabled(GL_LIGHT1));
    form->sizes.clear();
    SendMessageTo(*form, WM_SYSCOMMAND, command); // as the frame's button asks for it
    ASSERT_TRUE(PumpUntil([&] { return !form->sizes.empty(); }, 5000)) << "no size message";
    PumpUntil([&] { return form->sizes.back() == size; }, 2000);
    EXPECT_EQ(form->sizes.back(), size);
    EXPECT_TRUE(glIsEnabled(GL_LIGHT1));
  }
}

TEST_F(Demo, HelpBoxShowsTheKeyList) {
  UseTextures({});
  DialogCapture capture;
  auto form = MakeShown();
  capture.dialogs.clear();
  const int frames = form->frames;
  form->Key(VK_F1);
  EXPECT_EQ(form->frames, frames + 1); // the key's redraw comes first
  ASSERT_EQ(capture.dialogs.size(), 1u);
  const TDialogRequest& box = capture.dialogs[0];
  EXPECT_EQ(box.Title, "TWidokan");
  EXPECT_EQ(box.Icon, TDialogIcon::Information);
  const std::string glVersion = reinterpret_cast<const char*>(glGetString(GL_VERSION));
  const std::string gluVersion = reinterpret_cast<const char*>(gluGetString(GLU_VERSION));
  const std::string tail = "\n\nOpenGL, wersja " + glVersion + "\nGLU, wersja " + gluVersion +
                           "\n\n+/- - Jasność światła otoczenia\nstrzałki - ruch obiektu\n\n"
                           "Q - Animacja\nB - Alpha blending\nA - Antyaliasingm - Mgła\n"
                           "N - Nieruchomy pokój";
  ASSERT_GE(box.Text.size(), tail.size());
  EXPECT_EQ(box.Text.substr(box.Text.size() - tail.size()), tail);
  EXPECT_EQ(box.Text.rfind("Widokan 1.1\n", 0), 0u);
}

TEST_F(Demo, SceneKeepsTurningBehindTheHelpBox) {
  UseTextures({});
  DialogCapture capture;
  auto form = MakeShown();
  int framesWhileOpen = 0;
  capture.onDialog = [&](const TDialogRequest& box) {
    if (box.Title != "TWidokan") return;
    const int before = form->frames;
    // the box's own loop keeps timers and paints going
    PumpUntil([&] { return form->frames - before > 5; });
    framesWhileOpen = form->frames - before;
  };
  form->Key(VK_F1);
  EXPECT_GT(framesWhileOpen, 5);
}

} // namespace
