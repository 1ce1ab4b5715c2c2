// One frame: clear, stationary room, camera, object transform, actors with texturing, axes.
#include "TestSupport.h"
#include "platform/core/GraphicsFaults.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>

// The tests reach the platform's internals.
using namespace widokan;

namespace {

using Matrix = std::array<double, 16>; // column-major, as OpenGL keeps it

Matrix Multiply(const Matrix& a, const Matrix& b) {
  Matrix c{};
  for (int col = 0; col < 4; ++col)
    for (int row = 0; row < 4; ++row)
      for (int k = 0; k < 4; ++k)
        c[col * 4 + row] += a[k * 4 + row] * b[col * 4 + k];
  return c;
}

Matrix Translation(double x, double y, double z) {
  return {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, x, y, z, 1};
}

Matrix Rotation(double degrees, int axis) {
  const double r = degrees * M_PI / 180, c = std::cos(r), s = std::sin(r);
  if (axis == 0) return {1, 0, 0, 0, 0, c, s, 0, 0, -s, c, 0, 0, 0, 0, 1};
  return {c, 0, -s, 0, 0, 1, 0, 0, s, 0, c, 0, 0, 0, 0, 1};
}

Matrix CurrentModelview() {
  GLdouble m[16];
  glGetDoublev(GL_MODELVIEW_MATRIX, m);
  Matrix out;
  std::copy(std::begin(m), std::end(m), out.begin());
  return out;
}

TEST(Frame, ClearsToTheBackgroundColourWithAlphaZero) {
  auto form = ShowForm();
  struct Case {
    TColor colour;
    Rgba expected;
  };
  for (const Case& c : {Case{0, {0, 0, 0, 0}}, Case{0x00FF8000, {0, 128, 255, 0}},
                        Case{0x000000FF, {255, 0, 0, 0}}}) {
    form->SetKolorTla(c.colour);
    const Rgba p = ReadPixel(*form, 2, 2);
    EXPECT_EQ(p.r, c.expected.r);
    EXPECT_EQ(p.g, c.expected.g);
    EXPECT_EQ(p.b, c.expected.b);
    GLfloat clear[4];
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
    EXPECT_EQ(clear[3], 0.0f);
  }
}

TEST(Frame, TransformIsCameraThenPanThenTurnsAboutYThenX) {
  auto form = ShowForm();
  Matrix seen{};
  bool texturing = false;
  form->actors = [&] {
    seen = CurrentModelview();
    texturing = glIsEnabled(GL_TEXTURE_2D);
  };
  form->FR = 7;
  form->FX = 0.5f;
  form->FDragX = 0.25f;
  form->FY = -1;
  form->FDragY = 0.5f;
  form->FPhi = 30;
  form->FDragPhi = 10;
  form->FTheta = -20;
  form->FDragTheta = 5;
  glDisable(GL_TEXTURE_2D);
  form->DrawScene();

  // gluLookAt from (0, 0, 7) towards the origin is a translation by -7 along Z.
  const Matrix expected = Multiply(
      Multiply(Multiply(Translation(0, 0, -7), Translation(0.75, -0.5, 0)), Rotation(40, 1)),
      Rotation(-15, 0));
  for (int i = 0; i < 16; ++i)
    EXPECT_NEAR(seen[i], expected[i], 1e-5) << "element " << i;
  EXPECT_TRUE(texturing);
  EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
  EXPECT_EQ(form->FPhi, 30.0f); // a frame writes no camera field
}

TEST(Frame, RoomStaysFixedToTheViewer) {
  auto form = ShowForm();
  form->SetNieruchomyPokoj(true);
  form->DrawScene();
  const auto before = ReadFrame(*form);
  const Rgba wall = ReadPixel(*form, 160, 120); // the back wall, straight ahead
  EXPECT_EQ(wall.r, 0);
  EXPECT_EQ(wall.g, 0);
  EXPECT_GT(wall.b, 0);

  form->FR = 3;
  form->FPhi = 45;
  form->FTheta = 30;
  form->FX = 1;
  form->FDragY = -2;
  form->DrawScene();
  EXPECT_EQ(ReadFrame(*form), before);

  form->SetNieruchomyPokoj(false);
  form->DrawScene();
  EXPECT_EQ(ReadPixel(*form, 160, 120), (Rgba{0, 0, 0, ReadPixel(*form, 160, 120).a}));
}

// The room seen from the eye: its back wall, 24.9 deep and 6 wide, a square 2 * 3 / 24.9 * 3
// of the view's width (115.7 pixels of 320) around the centre, lit full on by a light along the
// view axis; the walls, ceiling and floor around it, parallel to that light, at the ambient
// light alone; the scene at 10 in front of the back wall, not behind it.
TEST(Frame, RoomWallsStandWhereTheyBelongAndTheSceneShowsInside) {
  auto form = ShowForm(320, 240);
  form->lights = [] {
    const GLfloat along[4] = {0, 0, 1, 0}, white[4] = {1, 1, 1, 1}, none[4] = {0, 0, 0, 1};
    glPushMatrix();
    glLoadIdentity();
    glLightfv(GL_LIGHT0, GL_POSITION, along);
    glLightfv(GL_LIGHT0, GL_DIFFUSE, white);
    glLightfv(GL_LIGHT0, GL_SPECULAR, none);
    glEnable(GL_LIGHT0);
    glPopMatrix();
  };
  form->actors = [] { // a small unlit red square at the origin
    glDisable(GL_LIGHTING);
    glColor3f(1, 0, 0);
    glRectf(-0.2f, -0.2f, 0.2f, 0.2f);
    glEnable(GL_LIGHTING);
  };
  form->UpdateProjection();
  form->SetNieruchomyPokoj(true);
  form->DrawScene();

  const auto backWall = [&](int x, int y) {
    const Rgba p = ReadPixel(*form, x, y);
    return p.r == 0 && p.g == 0 && p.b > 200;
  };
  const auto sideWall = [&](int x, int y) {
    const Rgba p = ReadPixel(*form, x, y);
    return p.r == 0 && p.g == 0 && p.b > 40 && p.b < 120;
  };
  // The back wall's edges lie at 102.2 and 217.8 across, 62.2 and 177.8 down.
  for (auto [x, y] : {std::pair{106, 120}, std::pair{214, 120}, std::pair{160, 66},
                      std::pair{160, 174}, std::pair{110, 70}, std::pair{210, 170}})
    EXPECT_TRUE(backWall(x, y)) << "no back wall at (" << x << ", " << y << ")";
  for (auto [x, y] :
       {std::pair{98, 120}, std::pair{222, 120}, std::pair{160, 58}, std::pair{160, 182},
        std::pair{5, 120}, std::pair{315, 120}, std::pair{160, 3}, std::pair{160, 236}})
    EXPECT_TRUE(sideWall(x, y)) << "no wall, ceiling or floor at (" << x << ", " << y << ")";
  EXPECT_EQ(ReadPixel(*form, 160, 120), (Rgba{255, 0, 0, ReadPixel(*form, 160, 120).a}))
      << "the scene is hidden";
}

TEST(Frame, AxesShowWorldInWhiteAndObjectInLightBlue) {
  auto form = ShowForm(200, 200);
  form->lights = [] {};
  form->FTheta = 90; // object Y points at the viewer, object Z downwards
  // A one-pixel line may fall on either side of the centre: look at the pixels around a point.
  auto colourNear = [&](int x, int y, unsigned char r, unsigned char g, unsigned char b) {
    for (int dx = -1; dx <= 1; ++dx)
      for (int dy = -1; dy <= 1; ++dy) {
        const Rgba p = ReadPixel(*form, x + dx, y + dy);
        if (p.r == r && p.g == g && p.b == b) return true;
      }
    return false;
  };
  // At distance 10 a unit spans 0.3 / 0.1 * 100 / 10 = 30 pixels from the centre.
  const std::array<std::pair<int, int>, 3> right_up_down = {{{115, 100}, {100, 85}, {100, 115}}};
  form->FShowAxes = true;
  glDisable(GL_LIGHTING); // plain colours
  form->DrawScene();
  EXPECT_TRUE(colourNear(115, 100, 255, 255, 255)); // world X
  EXPECT_TRUE(colourNear(100, 85, 255, 255, 255));  // world Y
  EXPECT_TRUE(colourNear(100, 115, 100, 100, 255)); // object Z, turned downwards

  form->FShowAxes = false;
  form->DrawScene();
  for (auto [x, y] : right_up_down) {
    EXPECT_FALSE(colourNear(x, y, 255, 255, 255));
    EXPECT_FALSE(colourNear(x, y, 100, 100, 255));
  }
}

TEST(Frame, AWindowNotYetShownDrawsNothingUntilItsFirstExposedFrame) {
  auto form = Construct<TestScene>(Application);
  form->actors = [&] { EXPECT_TRUE(form->Exposed()); };
  form->SetKolorTla(0x000000FF);
  form->SetMgla(false);
  form->SetNatezenieSwiatlaOtoczenia(0.5f);
  form->Send(WM_PAINT);
  EXPECT_EQ(form->frames, 4); // every redraw still goes through DrawScene
  EXPECT_EQ(form->actorCalls, 0);

  ShowExposed(*form, 320, 240);
  ASSERT_TRUE(form->Exposed());
  EXPECT_GE(form->actorCalls, 1);
  const auto rgb = [&] {
    const Rgba p = ReadPixel(*form, 2, 2);
    return std::array<int, 3>{p.r, p.g, p.b};
  };
  EXPECT_EQ(rgb(), (std::array<int, 3>{255, 0, 0})); // the colour set before the show
  const int actorCalls = form->actorCalls;
  form->SetKolorTla(0x0000FF00);
  EXPECT_EQ(form->actorCalls, actorCalls + 1);
  EXPECT_EQ(rgb(), (std::array<int, 3>{0, 255, 0}));
}

// On a shown window, so that the frame runs in full: every OpenGL call without a context.
TEST(Frame, WithoutAContextAFrameDoesNothing) {
  DialogCapture capture;
  GraphicsFaults().CreateContext = true;
  auto form = Construct<TestScene>(Application);
  GraphicsFaults() = {};
  ShowExposed(*form, 200, 150);
  ASSERT_TRUE(form->Exposed());
  const int frames = form->frames, actorCalls = form->actorCalls;
  form->Send(WM_PAINT);
  form->Send(WM_SIZE);
  EXPECT_EQ(form->frames, frames + 2);
  EXPECT_EQ(form->actorCalls, actorCalls + 2);
  EXPECT_EQ(glGetString(GL_VERSION), nullptr);
}

} // namespace
