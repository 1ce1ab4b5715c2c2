// The inertial spin: advance, draw, damp, stop and caption on every tick.
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

class Rotation : public ::testing::Test {
protected:
  void SetUp() override { form = ShowForm(); }
  void Tick() { form->OnRotationTimer(form->FRotationTimer); }
  std::unique_ptr<TestScene> form;
};

TEST_F(Rotation, UndampedSpinAdvancesByIntervalTimesSpeed) {
  const int frames = form->frames;
  form->StartRotation(10, 1, 0);
  EXPECT_TRUE(form->FRotationTimer->Enabled());
  EXPECT_EQ(form->FDamping, 0.0f);
  EXPECT_EQ(form->frames, frames); // the first tick brings the first frame
  for (int i = 0; i < 5; ++i)
    Tick();
  EXPECT_FLOAT_EQ(form->FPhi, 5.0f);
  EXPECT_FLOAT_EQ(form->FTheta, 0.5f);
  EXPECT_EQ(form->FSpeedPhi, 10.0f);
  EXPECT_EQ(form->frames, frames + 5);
  EXPECT_TRUE(form->FRotationTimer->Enabled());
}

TEST_F(Rotation, DampedTickSlowsAndCaptionsAfterDrawing) {
  form->FShowInfo = true;
  float phiWhenDrawn = -1, speedWhenDrawn = -1;
  form->actors = [&] {
    phiWhenDrawn = form->FPhi;
    speedWhenDrawn = form->FSpeedPhi;
  };
  form->StartRotation(10, 0, 0.3f);
  Tick();
  EXPECT_EQ(phiWhenDrawn, 1.0f);    // advanced before the frame
  EXPECT_EQ(speedWhenDrawn, 10.0f); // damped after it
  EXPECT_EQ(form->FSpeedPhi, 9.97000026702881f);
  EXPECT_EQ(form->FSpeedTheta, 0.0f);
  EXPECT_EQ(form->Caption(), "Szybkosc obrotow: Phi=9.97000026702881, Theta=0");
}

TEST_F(Rotation, SpeedsLandOnZeroAndTheSpinStops) {
  form->FShowInfo = true;
  form->StartRotation(0.02f, 0, 0.3f);
  Tick();
  EXPECT_EQ(form->FSpeedPhi, 0.0f); // not -0.01
  EXPECT_FALSE(form->FRotationTimer->Enabled());
  EXPECT_EQ(form->Caption(), "Szybkosc obrotow: Phi=0, Theta=0");

  // A speed left between 0.01 and one decrement keeps the spin going for one more tick.
  const std::pair<float, float> kSlowSpeeds[] = {{-0.045f, 0}, {0, 0.045f}};
  for (auto [phi, theta] : kSlowSpeeds) {
    form->StartRotation(phi, theta, 0.3f);
    Tick();
    EXPECT_NEAR(std::fabs(form->FSpeedPhi + form->FSpeedTheta), 0.015f, 1e-6f)
        << phi << " " << theta;
    EXPECT_TRUE(form->FRotationTimer->Enabled()) << phi << " " << theta;
    Tick();
    EXPECT_FALSE(form->FRotationTimer->Enabled()) << phi << " " << theta;
  }

  form->StartRotation(-0.005f, 5, 0.3f);
  Tick();
  EXPECT_EQ(form->FSpeedPhi, 0.0f);
  EXPECT_TRUE(form->FRotationTimer->Enabled());
  int ticks = 1;
  while (form->FRotationTimer->Enabled() && ticks < 1000) {
    Tick();
    ++ticks;
  }
  EXPECT_EQ(ticks, 167); // 5 runs down at 0.03 a tick to below 0.01
  EXPECT_EQ(form->FSpeedTheta, 0.0f);

  // Linear deceleration: 10 runs down in about 333 ticks.
  form->StartRotation(10, 0, 0.3f);
  ticks = 0;
  for (; ticks < 400 && form->FRotationTimer->Enabled(); ++ticks)
    Tick();
  EXPECT_GE(ticks, 333);
  EXPECT_LE(ticks, 334);
}

TEST_F(Rotation, StartRotationKeepsDampingOnlyForNegativeOrNaN) {
  const std::pair<float, float> cases[] = {
      {-1.0f, 0.3f}, {std::numeric_limits<float>::quiet_NaN(), 0.3f}, {0.0f, 0.0f}, {0.3f, 0.3f}};
  for (auto [damping, kept] : cases) {
    form->FDamping = 0.3f;
    form->StartRotation(3, 0, damping);
    EXPECT_EQ(form->FDamping, kept) << damping;
    EXPECT_EQ(form->FSpeedPhi, 3.0f);
  }
  // Zero speeds: with damping one frame and a stop; without, a frame on every tick.
  form->StartRotation(0, 0, 0.3f);
  int frames = form->frames;
  Tick();
  EXPECT_EQ(form->frames, frames + 1);
  EXPECT_FALSE(form->FRotationTimer->Enabled());
  form->StartRotation(0, 0, 0);
  frames = form->frames;
  Tick();
  Tick();
  EXPECT_EQ(form->frames, frames + 2);
  EXPECT_TRUE(form->FRotationTimer->Enabled());
}

TEST_F(Rotation, ReleaseAfterStartRotationSpinsUndamped) {
  form->StartRotation(10, 1, 0);
  form->Send(WM_LBUTTONDOWN, 0, MakeMouseLParam(0, 0));
  EXPECT_FALSE(form->FRotationTimer->Enabled());
  form->Send(WM_MOUSEMOVE, MK_LBUTTON, MakeMouseLParam(3, 0));
  form->Send(WM_LBUTTONUP);
  EXPECT_TRUE(form->FRotationTimer->Enabled());
  for (int i = 0; i < 50; ++i)
    Tick();
  EXPECT_EQ(form->FSpeedPhi, 3.0f);
}

TEST(Sign, OfZeroNaNAndBothSigns) {
  const std::pair<double, int> cases[] = {
      {0.0, 0},     {-0.0, 0},     {std::nan(""), 0}, {-3.5, -1}, {1e-30, 1},
      {-1e300, -1}, {HUGE_VAL, 1}, {-HUGE_VAL, -1}}; // X / |X| has no value for infinities
  for (auto [x, s] : cases)
    EXPECT_EQ(TestScene::Sign(x), s) << x;
}

// An endless spin drops whole turns: the angles stay small, so single precision never stalls
// the spin (at 2^24 degrees a 1-degree step is lost) or makes its steps uneven.
TEST_F(Rotation, EndlessSpinNeverStalls) {
  form->StartRotation(10, 1, 0); // 1 degree and 0.1 degree a tick
  form->FPhi = 359.5f;
  form->FTheta = -0.05f;
  float phi = form->FPhi, theta = form->FTheta;
  for (int i = 0; i < 5000; ++i) {
    Tick();
    const double dPhi = std::remainder(double(form->FPhi) - phi, 360.0);
    const double dTheta = std::remainder(double(form->FTheta) - theta, 360.0);
    ASSERT_NEAR(dPhi, 1.0, 1e-3) << "tick " << i;
    ASSERT_NEAR(dTheta, 0.1, 1e-3) << "tick " << i;
    ASSERT_LT(std::fabs(form->FPhi), 360.0f);
    ASSERT_LT(std::fabs(form->FTheta), 360.0f);
    phi = form->FPhi;
    theta = form->FTheta;
  }
}

TEST_F(Rotation, TheTimerDrawsAFramePerTick) {
  // Frames are counted inside the ticks: the window system's paints may come in between.
  int ticks = 0, framesInTicks = 0;
  const auto tick = form->FRotationTimer->OnTimer;
  form->FRotationTimer->OnTimer = [&](TObject* sender) {
    ++ticks;
    const int before = form->frames;
    tick(sender);
    framesInTicks += form->frames - before;
  };
  form->StartRotation(0, 0, 0);
  ASSERT_TRUE(PumpUntil([&] { return ticks >= 20; }));
  form->FRotationTimer->SetEnabled(false);
  EXPECT_EQ(framesInTicks, ticks);
}

} // namespace
