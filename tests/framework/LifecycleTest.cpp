// Construction, projection, the window procedure's keys and system commands, and the about box.
#include "TestSupport.h"
#include "platform/core/GraphicsFaults.h"
#include "platform/core/Testing.h"

#include <GL/glu.h>
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

// The tests reach the platform's internals.
using namespace widokan;

namespace {

const std::string kCaptionPrefix = "Widokan, OpenGL ";

std::string GlVersion() {
  const auto* v = glGetString(GL_VERSION);
  return v ? reinterpret_cast<const char*>(v) : "";
}

TEST(Lifecycle, NewFormHasDefaultsAndVersionCaption) {
  DialogCapture capture;
  auto form = Construct<TestScene>(Application);
  EXPECT_TRUE(capture.dialogs.empty());
  EXPECT_EQ(form->FR, 10.0f);
  for (float v : {form->FPhi, form->FTheta, form->FDragPhi, form->FDragTheta, form->FX, form->FY,
                  form->FDragX, form->FDragY, form->FSpeedPhi, form->FSpeedTheta})
    EXPECT_EQ(v, 0.0f);
  EXPECT_TRUE(form->FInertia);
  EXPECT_EQ(form->FDamping, 0.3f);
  EXPECT_EQ(form->NatezenieSwiatlaOtoczenia(), 0.3f);
  EXPECT_EQ(form->KolorTla(), 0);
  EXPECT_FALSE(form->NieruchomyPokoj());
  EXPECT_EQ(form->FRoomColour, 0x00FF0000);
  EXPECT_FALSE(form->FShowAxes);
  EXPECT_FALSE(form->FShowInfo);
  EXPECT_FALSE(form->FFullScreen);
  EXPECT_FALSE(form->FRotationTimer->Enabled());
  EXPECT_EQ(form->FRotationTimer->Interval(), 10u);
  ASSERT_FALSE(GlVersion().empty());
  EXPECT_EQ(form->Caption(), kCaptionPrefix + GlVersion());
  // The lighting set-up at the end of construction reached the derived form's lights.
  EXPECT_GE(form->setupLightsCalls, 1);
  EXPECT_EQ(form->frames, 0);
}

struct FaultCase {
  const char* name;
  TGraphicsFaults faults;
  std::vector<std::string> messages;
};

class ConstructionFault : public ::testing::TestWithParam<FaultCase> {};

TEST_P(ConstructionFault, IsShownAndConstructionCompletes) {
  const FaultCase& c = GetParam();
  DialogCapture capture;
  GraphicsFaults() = c.faults;
  auto form = Construct<TestScene>(Application);
  GraphicsFaults() = {};
  std::vector<std::string> texts;
  for (const auto& d : capture.dialogs)
    texts.push_back(d.Text);
  EXPECT_EQ(texts, c.messages);
  // Without a context the caption carries no version, and frames on the shown window and the
  // about box still work.
  EXPECT_EQ(form->Caption(), kCaptionPrefix);
  ShowExposed(*form, 200, 150);
  ASSERT_TRUE(form->Exposed());
  const int actorCalls = form->actorCalls;
  form->DrawScene();
  EXPECT_EQ(form->actorCalls, actorCalls + 1);
  form->TWidokan::ShowAbout();
  ASSERT_EQ(capture.dialogs.size(), c.messages.size() + 1);
  EXPECT_NE(capture.dialogs.back().Text.find("OpenGL, wersja \nGLU"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Each, ConstructionFault,
                         ::testing::Values(
                             // Without a pixel format no context can be created either.
                             FaultCase{"PixelFormat",
                                       {true, false, false},
                                       {"Nie udało się ustalić formatu pikseli",
                                        "Nie udało się pobrać uchwytu kontekstu grafiki"}},
                             FaultCase{"CreateContext",
                                       {false, true, false},
                                       {"Nie udało się pobrać uchwytu kontekstu grafiki"}},
                             FaultCase{"MakeCurrent",
                                       {false, false, true},
                                       {"Inicjacja grafiki OpenGL nie powiodła się"}}),
                         [](const auto& info) { return std::string(info.param.name); });

void ExpectFrustum(int width, int height, double bottom, double top) {
  auto form = ShowForm(width, height);
  ASSERT_EQ(form->ClientWidth(), width);
  ASSERT_EQ(form->ClientHeight(), height);
  form->UpdateProjection();
  GLdouble m[16];
  glGetDoublev(GL_PROJECTION_MATRIX, m);
  // glFrustum(l, r, b, t, n, f): m[0] = 2n/(r-l), m[5] = 2n/(t-b), m[8] = (r+l)/(r-l),
  // m[9] = (t+b)/(t-b), m[10] = -(f+n)/(f-n), m[14] = -2fn/(f-n).
  const double l = -0.1, r = 0.1, n = 0.3, f = 100.0;
  EXPECT_NEAR(m[0], 2 * n / (r - l), 1e-4);
  EXPECT_NEAR(m[5], 2 * n / (top - bottom), 1e-4);
  EXPECT_NEAR(m[8], 0.0, 1e-6);
  EXPECT_NEAR(m[9], 0.0, 1e-6);
  EXPECT_NEAR(m[10], -(f + n) / (f - n), 1e-5);
  EXPECT_NEAR(m[14], -2 * f * n / (f - n), 1e-5);
  EXPECT_NEAR(m[11], -1.0, 1e-6);
  GLint viewport[4];
  glGetIntegerv(GL_VIEWPORT, viewport);
  EXPECT_EQ(viewport[2], width);
  EXPECT_EQ(viewport[3], height);
  GLint mode = 0;
  glGetIntegerv(GL_MATRIX_MODE, &mode);
  EXPECT_EQ(mode, GL_MODELVIEW);
  EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
}

TEST(Projection, FollowsTheClientProportions) {
  ExpectFrustum(800, 400, -0.05, 0.05);
  ExpectFrustum(400, 800, -0.2, 0.2);
}

// A form placed by its outer bounds gets its client size only once the window manager has framed
// it; no frame is presented before that, so the picture never jumps.
TEST(Projection, TheFirstPresentedFrameHasTheClientSizeThatStays) {
  struct PlacedScene : TestScene {
    explicit PlacedScene(TComponent* owner) : TestScene(owner) { SetBounds(150, 120, 500, 400); }
  };
  auto form = Construct<PlacedScene>(Application);
  std::vector<std::array<GLint, 4>> viewports; // of each frame that reaches the actors
  form->actors = [&] {
    std::array<GLint, 4> v{};
    glGetIntegerv(GL_VIEWPORT, v.data());
    viewports.push_back(v);
  };
  form->StartRotation(0, 0, 0); // a frame every 10 ms, as a spinning scene draws them
  form->Show();
  ASSERT_TRUE(PumpUntil([&] { return viewports.size() >= 10; }));
  // The X window manager's frame came off the outer size (on Wayland the toolkit's frame does, or
  // there is none).
  if (PlatformName() == "xcb") {
    EXPECT_LT(form->ClientHeight(), 400);
  }
  form->Send(WM_PAINT);
  ASSERT_FALSE(viewports.empty());
  const std::array<GLint, 4> final = {0, 0, form->ClientWidth(), form->ClientHeight()};
  for (std::size_t i = 0; i < viewports.size(); ++i)
    EXPECT_EQ(viewports[i], final) << "frame " << i << " of " << viewports.size();
}

TEST(Projection, ZeroSizedClientDoesNotFail) {
  auto form = Construct<TestScene>(Application);
  for (auto [w, h] : {std::pair{0, 200}, std::pair{200, 0}}) {
    form->SetClientSize(w, h); // a hidden window keeps the size it is given
    if (form->ClientWidth() != w || form->ClientHeight() != h) GTEST_SKIP() << "size not kept";
    form->Send(WM_SIZE);
    // The one OpenGL error a test expects: a zero height gives glFrustum bottom == top, which
    // OpenGL refuses, leaving the identity. A zero width skips the frustum altogether.
    EXPECT_EQ(glGetError(), GLenum(h == 0 ? GL_INVALID_VALUE : GL_NO_ERROR)) << w << "x" << h;
    form->SetClientSize(200, 100);
    form->Send(WM_SIZE); // the next size message repairs the projection
    GLdouble m[16];
    glGetDoublev(GL_PROJECTION_MATRIX, m);
    EXPECT_NEAR(m[5], 2 * 0.3 / 0.1, 1e-4);
  }
}

TEST(Keys, EnterTogglesMaximisedAndFrameCommandsAreTracked) {
  auto form = ShowForm();
  form->Send(WM_KEYDOWN, VK_RETURN);
  EXPECT_TRUE(form->FFullScreen);
  // maximised on the 1600 x 1200 test screen
  EXPECT_TRUE(PumpUntil([&] { return form->ClientWidth() > 400; })) << form->ClientWidth();
  form->Send(WM_KEYDOWN, VK_RETURN);
  EXPECT_FALSE(form->FFullScreen);
  EXPECT_TRUE(PumpUntil([&] { return form->ClientWidth() == 320; })) << form->ClientWidth();

  // Maximise and restore through the window system, not through the framework.
  ShowWindow(form->Handle(), SW_SHOWMAXIMIZED);
  EXPECT_TRUE(PumpUntil([&] { return form->FFullScreen; }));
  EXPECT_GT(form->ClientWidth(), 400);
  ShowWindow(form->Handle(), SW_RESTORE);
  EXPECT_TRUE(PumpUntil([&] { return !form->FFullScreen; }));
  EXPECT_TRUE(PumpUntil([&] { return form->ClientWidth() == 320; })) << form->ClientWidth();

  // The commands themselves, as the frame's buttons send them (low four bits are reserved).
  form->Send(WM_SYSCOMMAND, SC_MAXIMIZE | 0x2);
  EXPECT_TRUE(form->FFullScreen);
  form->Send(WM_SYSCOMMAND, SC_RESTORE);
  EXPECT_FALSE(form->FFullScreen);
  form->Send(WM_SYSCOMMAND, SC_MINIMIZE);
  EXPECT_FALSE(form->FFullScreen);
}

TEST(Keys, EscapeClosesTheMainFormAndEndsTheApplication) {
  TestScene* form = nullptr;
  Application->CreateForm(form);
  int closes = 0;
  form->OnClose = [&](TObject* sender, TCloseAction&) {
    EXPECT_EQ(sender, form);
    ++closes;
  };
  form->Send(WM_KEYDOWN, VK_ESCAPE);
  EXPECT_EQ(closes, 1);
  EXPECT_TRUE(Application->Terminated());
}

TEST(Keys, DerivedKeyHandlerRunsFirstThenTheMostDerivedAbout) {
  auto form = ShowForm();
  std::vector<std::string> order;
  form->OnKeyDown = [&](TObject*, WORD& key, TShiftState) {
    order.emplace_back("key " + std::to_string(key));
  };
  form->about = [&] { order.emplace_back("about"); };
  form->Send(WM_KEYDOWN, VK_F1);
  form->Send(WM_KEYDOWN, 'Q'); // no framework key: the handler only
  EXPECT_EQ(order, (std::vector<std::string>{"key 112", "about", "key 81"}));
  EXPECT_EQ(form->aboutCalls, 1);
}

TEST(About, BaseBoxHasTitleIconAndVersions) {
  auto form = ShowForm();
  DialogCapture capture;
  form->TWidokan::ShowAbout();
  ASSERT_EQ(capture.dialogs.size(), 1u);
  const TDialogRequest& box = capture.dialogs[0];
  EXPECT_EQ(box.Title, "TWidokan");
  EXPECT_EQ(box.Icon, TDialogIcon::Information);
  EXPECT_TRUE(box.OwnerVisible);
  const std::string glu = reinterpret_cast<const char*>(gluGetString(GLU_VERSION));
  const std::string text = box.Text;
  EXPECT_EQ(text.rfind("Widokan 1.1\n", 0), 0u);
  const auto head = text.find("\n\nOpenGL, wersja ");
  ASSERT_NE(head, std::string::npos);
  EXPECT_EQ(text.substr(head), "\n\nOpenGL, wersja " + GlVersion() + "\nGLU, wersja " + glu);
  // Exactly one line between the name and the empty line: the one crediting the maker.
  const std::string maker = text.substr(12, head - 12);
  EXPECT_FALSE(maker.empty());
  EXPECT_EQ(maker.find('\n'), std::string::npos);
}

} // namespace
