// The demo's main form: construction state, the scene, the lights, the keys and the help box.
#include "TestSupport.h"
#include "Unit1.h"

#include <GL/glu.h>
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>

namespace fs = std::filesystem;

namespace {

class ProbeForm1 : public TForm1 {
public:
  using TForm1::TForm1;
  void DrawScene() override {
    ++frames;
    TForm1::DrawScene();
  }
  void DrawActors() override {
    TForm1::DrawActors();
    glGetDoublev(GL_MODELVIEW_MATRIX, modelviewAfterActors);
    glGetFloatv(GL_CURRENT_RASTER_POSITION, rasterAfterActors);
  }
  void Key(WORD key, TShiftState shift = {}) { SendMessageTo(*this, WM_KEYDOWN, key, 0, shift); }
  int frames = 0;
  GLdouble modelviewAfterActors[16] = {};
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
    dir_ = fs::temp_directory_path() /
           ("widokan-demo-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
            "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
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
  for (int n = 0; n < 8; ++n)
    EXPECT_EQ(glIsEnabled(GL_LIGHT0 + n), n == 1 || n == 4) << n;
  EXPECT_TRUE(glIsEnabled(GL_BLEND));
  EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D)); // until the first frame after construction
  EXPECT_EQ(BoundTexture(), static_cast<GLint>(form->FTextures[2]));
  EXPECT_TRUE(form->FRotationTimer->Enabled());
  EXPECT_EQ(form->FSpeedPhi, 10.0f);
  EXPECT_EQ(form->FSpeedTheta, 1.0f);
  EXPECT_EQ(form->FDamping, 0.0f);
  EXPECT_EQ(form->Caption().rfind("Widokan, OpenGL ", 0), 0u);
  EXPECT_TRUE(form->KeyPreview());

  // Light parameters and the uploaded textures.
  GLfloat v[4];
  glGetLightfv(GL_LIGHT1, GL_DIFFUSE, v);
  EXPECT_EQ(v[0], 0.5f);
  glGetLightfv(GL_LIGHT4, GL_DIFFUSE, v);
  EXPECT_EQ(v[0], 0.3f);
  glGetLightfv(GL_LIGHT4, GL_SPECULAR, v);
  EXPECT_EQ(v[0], 1.0f);
  glGetLightfv(GL_LIGHT4, GL_SPOT_CUTOFF, v);
  EXPECT_EQ(v[0], 60.0f);
  for (GLuint name : form->FTextures) {
    glBindTexture(GL_TEXTURE_2D, name);
    GLint width = 0, format = 0, minFilter = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_INTERNAL_FORMAT, &format);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &minFilter);
    EXPECT_EQ(width, 128);
    EXPECT_TRUE(format == 3 || format == GL_RGB) << format; // three components, no alpha
    EXPECT_EQ(minFilter, GL_LINEAR);
  }
  // Six full blocks of lists.
  for (GLuint base : form->FFonts) {
    EXPECT_TRUE(glIsList(base));
    EXPECT_TRUE(glIsList(base + 255));
  }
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
  PumpEvents(200);
  EXPECT_GT(form->frames, frames); // it runs normally
  EXPECT_EQ(capture.dialogs.size(), 3u);
}

TEST_F(Demo, OnlyTheFirstTextureStaysBound) {
  UseTextures({"tekstura1.bmp"});
  DialogCapture capture;
  auto form = MakeShown();
  EXPECT_EQ(capture.dialogs.size(), 2u);
  PumpEvents(100);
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

  // The material is left at OpenGL's defaults.
  GLfloat specular[4], shininess = -1;
  glGetMaterialfv(GL_FRONT, GL_SPECULAR, specular);
  glGetMaterialfv(GL_FRONT, GL_SHININESS, &shininess);
  EXPECT_EQ(specular[0], 0.0f);
  EXPECT_EQ(specular[3], 1.0f);
  EXPECT_EQ(shininess, 0.0f);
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
  const ToggleCase cases[] = {{'0', GL_LIGHT0}, {'1', GL_LIGHT1}, {'4', GL_LIGHT4},
                              {'7', GL_LIGHT7}, {'B', GL_BLEND},  {'A', GL_POINT_SMOOTH}};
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
  glDisable(GL_TEXTURE_2D);
  form->Key('T');
  EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D)); // the redraw ended with texturing off again
  // N flips the room, M the fog (two frames: the setter's and the key's own).
  form->Key('N');
  EXPECT_TRUE(form->NieruchomyPokoj());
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
  const Case cases[] = {{187, TShiftState::ssShift},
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
  glDisable(GL_POINT_SMOOTH);
  glEnable(GL_LINE_SMOOTH);
  glDisable(GL_POLYGON_SMOOTH);
  form->Key('A');
  for (GLenum c : {GL_POINT_SMOOTH, GL_LINE_SMOOTH, GL_POLYGON_SMOOTH})
    EXPECT_TRUE(glIsEnabled(c));
  form->Key('A');
  for (GLenum c : {GL_POINT_SMOOTH, GL_LINE_SMOOTH, GL_POLYGON_SMOOTH})
    EXPECT_FALSE(glIsEnabled(c));
}

TEST_F(Demo, AmbientStepsSaturateAtBothEnds) {
  UseTextures({});
  DialogCapture capture;
  auto form = MakeShown();
  Freeze(*form);
  int frames = form->frames;
  for (int i = 0; i < 50; ++i)
    form->Key(187);
  EXPECT_EQ(form->frames, frames + 100); // the setter's frame and the key's own
  EXPECT_EQ(form->NatezenieSwiatlaOtoczenia(), 0.9999995f);
  form->Key(187);
  EXPECT_EQ(form->NatezenieSwiatlaOtoczenia(), 1.0f);
  form->Key(187);
  EXPECT_EQ(form->NatezenieSwiatlaOtoczenia(), 1.0f);

  form->SetNatezenieSwiatlaOtoczenia(0.5f);
  for (int i = 0; i < 50; ++i)
    form->Key(189);
  EXPECT_NEAR(form->NatezenieSwiatlaOtoczenia(), 0.00000018f, 0.00000002f);
  EXPECT_GT(form->NatezenieSwiatlaOtoczenia(), 0.0f);
  form->Key(189);
  EXPECT_EQ(form->NatezenieSwiatlaOtoczenia(), 0.0f);
  form->Key(189);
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
    PumpEvents(200); // the box's own loop keeps timers and paints going
    framesWhileOpen = form->frames - before;
  };
  form->Key(VK_F1);
  EXPECT_GT(framesWhileOpen, 5);
}

} // namespace
