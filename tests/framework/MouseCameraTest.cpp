// The mouse camera: drags turn and pan from the press point, releases commit, the wheel zooms.
#include "TestSupport.h"
#include "platform/Strings.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// The tests send window messages to a fresh form and read its camera fields directly. A move
// changes the in-progress drag values, measured from the press point, and the speeds, measured
// from the previous position. A button release adds the drag to the committed angles or offsets
// and clears it; after a left drag, speeds that are not zero start the rotation timer. The wheel
// changes the distance at once, with no commit step. The frame counter shows which messages draw.
class MouseCamera : public ::testing::Test {
protected:
  void SetUp() override { form = ShowForm(); }
  void Press(UINT msg, int x, int y) { form->Send(msg, 0, MakeMouseLParam(x, y)); }
  void Move(WPARAM keys, int x, int y) { form->Send(WM_MOUSEMOVE, keys, MakeMouseLParam(x, y)); }
  void Wheel(int delta) { form->Send(WM_MOUSEWHEEL, MakeWheelWParam(delta)); }
  std::unique_ptr<TestScene> form;
};

TEST_F(MouseCamera, LeftDragTurnsAndReleaseCommitsAndSpins) {
  Press(WM_LBUTTONDOWN, 100, 100);
  int frames = form->frames;
  // The pointer travels 50 right and 20 up. At 0.2 degrees a pixel that turns by 10 and -4, while
  // the speeds take the raw pixel travel, 50 and -20.
  Move(MK_LBUTTON, 150, 80);
  EXPECT_EQ(form->frames, frames + 1);
  EXPECT_EQ(form->FDragPhi, 10.0f);
  EXPECT_EQ(form->FDragTheta, -4.0f);
  EXPECT_EQ(form->FSpeedPhi, 50.0f);
  EXPECT_EQ(form->FSpeedTheta, -20.0f);
  EXPECT_EQ(form->FPhi, 0.0f); // committed values wait for the release

  form->Send(WM_LBUTTONUP);
  EXPECT_EQ(form->frames, frames + 1); // a release draws nothing
  EXPECT_EQ(form->FPhi, 10.0f);
  EXPECT_EQ(form->FTheta, 356.0f); // -4, one normalisation step
  EXPECT_EQ(form->FDragPhi, 0.0f);
  EXPECT_EQ(form->FDragTheta, 0.0f);
  EXPECT_TRUE(form->FRotationTimer->Enabled());

  // A click stops the spin and does not restart it.
  Press(WM_LBUTTONDOWN, 10, 10);
  EXPECT_FALSE(form->FRotationTimer->Enabled());
  form->Send(WM_LBUTTONUP);
  EXPECT_FALSE(form->FRotationTimer->Enabled());
}

TEST_F(MouseCamera, InProgressValuesAreMeasuredFromThePressPoint) {
  Press(WM_LBUTTONDOWN, 100, 100);
  Move(MK_LBUTTON, 110, 100);
  Move(MK_LBUTTON, 125, 100);
  EXPECT_EQ(form->FDragPhi, 5.0f); // not 2 + 5
  EXPECT_EQ(form->FSpeedPhi, 15.0f);
  Move(MK_LBUTTON, 125, 100); // a move without travel zeroes the speeds
  EXPECT_EQ(form->FSpeedPhi, 0.0f);
  EXPECT_EQ(form->FSpeedTheta, 0.0f);
  form->Send(WM_LBUTTONUP);
  EXPECT_FALSE(form->FRotationTimer->Enabled());
}

TEST_F(MouseCamera, ReleaseNormalisesOnceOnly) {
  // One step adds or subtracts a single turn, so 800 becomes 440 and -400 becomes -40, both still
  // outside 0 to 360.
  const std::pair<float, float> cases[] = {{380, 20}, {-20, 340}, {800, 440}, {-400, -40}};
  for (auto [sum, committed] : cases) {
    form->FPhi = sum;
    form->FTheta = sum;
    // The release adds the drag to the committed angle, so a zero drag leaves exactly the sum
    // under test.
    form->FDragPhi = form->FDragTheta = 0;
    form->Send(WM_LBUTTONUP);
    EXPECT_EQ(form->FPhi, committed) << sum;
    EXPECT_EQ(form->FTheta, committed) << sum;
  }
}

TEST_F(MouseCamera, RightDragPansAndLeavesTheSpeedsAlone) {
  Press(WM_LBUTTONDOWN, 0, 0);
  Move(MK_LBUTTON, 5, 5);
  form->Send(WM_LBUTTONUP);
  ASSERT_TRUE(form->FRotationTimer->Enabled());
  Press(WM_RBUTTONDOWN, 200, 100);
  EXPECT_FALSE(form->FRotationTimer->Enabled()); // either press stops the spin
  // Panning moves one unit per 75 pixels: 75 right gives 1, 150 down gives -2. It leaves the last
  // mouse position at the press point, 200, since only turning needs it for speeds.
  Move(MK_RBUTTON, 275, 250);
  EXPECT_EQ(form->FDragX, 1.0f);
  EXPECT_EQ(form->FDragY, -2.0f); // pointer down pans down
  EXPECT_EQ(form->FSpeedPhi, 0.0f);
  EXPECT_EQ(form->FLastMouseX, 200);
  form->Send(WM_RBUTTONUP);
  EXPECT_EQ(form->FX, 1.0f);
  EXPECT_EQ(form->FY, -2.0f);
  EXPECT_EQ(form->FDragX, 0.0f);
  EXPECT_FALSE(form->FRotationTimer->Enabled());
}

TEST_F(MouseCamera, WrappedPositionsLeftOfAndAboveTheWindowBecomeNegative) {
  Press(WM_LBUTTONDOWN, 0, 0);
  // A message carries each coordinate in 16 bits, so -1 travels as 65535 and must be read back as
  // signed; otherwise the drag would jump by thousands of degrees.
  const std::array<std::pair<int, int>, 3> cases = {{{-1, 0}, {-10, 0}, {0, -1}}};
  for (auto [x, y] : cases) {
    Move(MK_LBUTTON, x, y);
    EXPECT_EQ(form->FLastMouseX, x);
    EXPECT_EQ(form->FLastMouseY, y);
  }
  EXPECT_EQ(form->FDragTheta, -0.2f);
}

TEST_F(MouseCamera, WheelScalesTheDistanceByTenPercent) {
  // Only the sign of the delta counts: 360 scales once, like 120, and -30 scales as fully as -120.
  // Turning back multiplies by 0.9, not by 1/1.1, so 12.1 goes to 10.89 and not to 11.
  const std::pair<int, float> steps[] = {{120, 11.0f}, {360, 12.1f}, {-120, 10.89f}, {-30, 9.801f}};
  for (auto [delta, distance] : steps) {
    const int frames = form->frames;
    Wheel(delta);
    EXPECT_FLOAT_EQ(form->FR, distance) << delta;
    EXPECT_EQ(form->frames, frames + 1);
  }
  const float distance = form->FR;
  const int frames = form->frames;
  Wheel(0); // no direction: ignored
  EXPECT_EQ(form->FR, distance);
  EXPECT_EQ(form->frames, frames);
}

// However far the wheel is turned either way, the distance stays a normal number and turning it
// back brings the scene into view again.
TEST_F(MouseCamera, WheelTurnedBackAlwaysBringsTheSceneBack) {
  form->actors = [] {
    glBegin(GL_QUADS); // a white square in the plane through the origin, facing the eye
    glVertex3f(-1, -1, 0);
    glVertex3f(1, -1, 0);
    glVertex3f(1, 1, 0);
    glVertex3f(-1, 1, 0);
    glEnd();
  };
  // Unlit vertices keep the current colour, so the square's red can reach the full 255 that the
  // check looks for.
  glDisable(GL_LIGHTING);
  auto squareShown = [&] { return ReadPixel(*form, 160, 120).r == 255; };
  form->DrawScene();
  ASSERT_TRUE(squareShown());

  for (int away : {120, -120}) {
    // Without limits 1500 steps would take the distance to about 1e63 or 1e-67, outside the range
    // of a normal float. From infinity or zero, multiplying could never bring it back.
    for (int i = 0; i < 1500; ++i)
      Wheel(away);
    EXPECT_TRUE(std::isnormal(form->FR)) << form->FR;
    const float limit = form->FR;
    int steps = 0;
    // One step changes the distance by about a tenth, so it cannot jump over the span from 5 to
    // 20. The step bound ends the loop if the distance is stuck.
    while (!(form->FR > 5 && form->FR < 20) && steps < 1500) {
      Wheel(-away);
      ++steps;
    }
    // This bounds the limits themselves: 200 steps back cover a factor of about 1.4e9 inwards or
    // 1.9e8 outwards, so a far limit much above 3e10 or a near one much below 3e-8 would fail.
    EXPECT_LT(steps, 200) << "from " << limit;
    EXPECT_TRUE(squareShown()) << "back at " << form->FR;
  }
}

TEST_F(MouseCamera, OnlyExactButtonMovesWheelAndRepaintsDrawFrames) {
  struct Case {
    UINT msg;
    WPARAM wParam;
    int frames;
  };
  // The rows run in order on one form, and state carries over between them. A move counts only
  // when its key flags equal one button alone, so Shift, Control or a second button makes it draw
  // nothing.
  const Case cases[] = {
      {WM_MOUSEMOVE, MK_LBUTTON, 1},
      {WM_MOUSEMOVE, MK_RBUTTON, 1},
      {WM_MOUSEMOVE, 0, 0},
      {WM_MOUSEMOVE, MK_LBUTTON | MK_SHIFT, 0},
      {WM_MOUSEMOVE, MK_LBUTTON | MK_RBUTTON, 0},
      {WM_MOUSEMOVE, MK_RBUTTON | MK_CONTROL, 0},
      {WM_LBUTTONDOWN, MK_LBUTTON, 0},
      {WM_LBUTTONUP, 0, 0},
      {WM_RBUTTONDOWN, MK_RBUTTON, 0},
      {WM_RBUTTONUP, 0, 0},
      {WM_LBUTTONDBLCLK, MK_LBUTTON, 0},
      {WM_MBUTTONDOWN, MK_MBUTTON, 0},
      {WM_MOUSEWHEEL, MakeWheelWParam(-120), 1},
      {WM_PAINT, 0, 1},
      {WM_SIZE, 0, 1},
      {WM_SIZING, 0, 1},
      {WM_KEYDOWN, 'Z', 0},
  };
  for (const Case& c : cases) {
    const float phi = form->FDragPhi;
    const int frames = form->frames;
    form->Send(c.msg, c.wParam, MakeMouseLParam(30, 40));
    EXPECT_EQ(form->frames - frames, c.frames) << std::hex << c.msg << " " << c.wParam;
    // An ignored move must leave the drag untouched as well, or the next frame would show a turn
    // that nobody saw happen.
    if (c.frames == 0 && c.msg == WM_MOUSEMOVE) {
      EXPECT_EQ(form->FDragPhi, phi);
    }
  }
}

TEST_F(MouseCamera, CaptionShowsTheCamera) {
  form->FShowInfo = true;
  Wheel(120);
  Wheel(120);
  EXPECT_EQ(form->Caption(), "Kamera: R=12.1000003814697, Phi=0, Theta=0, X=0, Y=0");

  struct Case {
    float phi, theta;
    const char* shown;
  };
  // Phi is shown within one turn, whole turns being dropped at once: -700 gives 20 and 1079 gives
  // 359, where a release would take off only one turn. Theta is shown as it stands, so -30 and 370
  // stay. Halves round up, 2.5 to 3 and 10.5 to 11, and 359.7 shows as 360, not 0.
  const Case cases[] = {{359.7f, 0, "Phi=360, Theta=0"}, {-30, 0, "Phi=330, Theta=0"},
                        {0, -30, "Phi=0, Theta=-30"},    {0, 370, "Phi=0, Theta=370"},
                        {0, -0.6f, "Phi=0, Theta=-1"},   {0, 2.5f, "Phi=0, Theta=3"},
                        {-700, 0, "Phi=20, Theta=0"},    {1079, 0, "Phi=359, Theta=0"},
                        {10.5f, 0, "Phi=11, Theta=0"}};
  for (const Case& c : cases) {
    form->FPhi = c.phi;
    form->FTheta = c.theta;
    form->ShowCameraInfo();
    EXPECT_NE(form->Caption().find(c.shown), std::string::npos) << form->Caption();
  }
  // One pixel of pan, not yet committed. The committed offset is still 0, so the caption must be
  // adding the drag in progress.
  form->FDragX = 1.0f / 75;
  form->ShowCameraInfo();
  EXPECT_NE(form->Caption().find("X=0.0133333336561918"), std::string::npos) << form->Caption();
}

TEST(NumberText, GeneralFormatWithFifteenDigits) {
  // The floats widen to long double without change, so fifteen digits reveal their
  // single-precision error: 12.1f prints as 12.1000003814697. Trailing zeros are dropped, and
  // negative zero loses its sign.
  const std::pair<long double, const char*> cases[] = {{12.1f, "12.1000003814697"},
                                                       {1.0f / 75, "0.0133333336561918"},
                                                       {9.97f, "9.97000026702881"},
                                                       {0.0f, "0"},
                                                       {-0.0f, "0"},
                                                       {360.0f, "360"},
                                                       {-30.0f, "-30"},
                                                       {0.5f, "0.5"}};
  for (auto [value, text] : cases)
    EXPECT_EQ(FloatToStr(value), text);
}

} // namespace
