// Lighting, colour material, blending and fog state, and the four published properties.
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// Each test shows a fresh form first, because the GL calls need its context. It then changes GL
// state or writes a property, and reads the outcome back from GL, the caption or the form's frame
// counter. The state is shared by the whole context, so a test can disturb a switch by hand and
// see whether the form sets it again. The helper here passes room for four values, so a query that
// returns a colour fits too.
GLfloat GetFloat(GLenum name) {
  GLfloat v[4] = {};
  glGetFloatv(name, v);
  return v[0];
}

TEST(Lighting, SetUpWithEveryProjectionUpdate) {
  auto form = ShowForm();
  // Lighting and blending are switched off by hand so that finding them on after WM_SIZE proves
  // the message ran the set-up again.
  glDisable(GL_LIGHTING);
  glDisable(GL_BLEND);
  glEnable(GL_FOG);
  form->Send(WM_SIZE);
  EXPECT_TRUE(glIsEnabled(GL_LIGHTING));
  EXPECT_TRUE(glIsEnabled(GL_COLOR_MATERIAL));
  EXPECT_TRUE(glIsEnabled(GL_BLEND));
  EXPECT_TRUE(glIsEnabled(GL_FOG)); // the fog switch is left alone
  GLint v = 0;
  glGetIntegerv(GL_COLOR_MATERIAL_FACE, &v);
  EXPECT_EQ(v, GL_FRONT_AND_BACK);
  glGetIntegerv(GL_COLOR_MATERIAL_PARAMETER, &v);
  EXPECT_EQ(v, GL_AMBIENT_AND_DIFFUSE);
  glGetIntegerv(GL_BLEND_SRC, &v);
  EXPECT_EQ(v, GL_SRC_ALPHA);
  glGetIntegerv(GL_BLEND_DST, &v);
  EXPECT_EQ(v, GL_ONE_MINUS_SRC_ALPHA);
  GLfloat ambient[4];
  glGetFloatv(GL_LIGHT_MODEL_AMBIENT, ambient);
  EXPECT_EQ(ambient[0], 0.3f);
  EXPECT_EQ(ambient[1], 0.3f);
  EXPECT_EQ(ambient[2], 0.3f);
  EXPECT_EQ(ambient[3], 1.0f);
  GLfloat fog[4];
  glGetFloatv(GL_FOG_COLOR, fog);
  for (GLfloat c : fog)
    EXPECT_EQ(c, 1.0f);
  EXPECT_EQ(GetFloat(GL_FOG_START), 0.0f);
  EXPECT_EQ(GetFloat(GL_FOG_END), 100.0f);
  glGetIntegerv(GL_FOG_MODE, &v);
  EXPECT_EQ(v, GL_LINEAR);
}

TEST(Properties, AmbientIntensityIsClamped) {
  auto form = ShowForm();
  constexpr float inf = std::numeric_limits<float>::infinity();
  // NaN compares false with both bounds, so two plain comparisons would let it through; it must
  // end as 0.
  const std::pair<float, float> cases[] = {{-0.5f, 0.0f}, {1.7f, 1.0f},  {std::nanf(""), 0.0f},
                                           {inf, 1.0f},   {-inf, 0.0f},  {0.0f, 0.0f},
                                           {1.0f, 1.0f},  {0.42f, 0.42f}};
  for (auto [written, stored] : cases) {
    glDisable(GL_BLEND);
    const int frames = form->frames;
    form->SetNatezenieSwiatlaOtoczenia(written);
    EXPECT_EQ(form->NatezenieSwiatlaOtoczenia(), stored) << written;
    GLfloat ambient[4];
    glGetFloatv(GL_LIGHT_MODEL_AMBIENT, ambient);
    EXPECT_EQ(ambient[0], stored);
    EXPECT_TRUE(glIsEnabled(GL_BLEND)); // the lighting set-up ran again
    EXPECT_EQ(form->frames, frames + 1);
  }
}

TEST(Properties, AmbientCaptionShowsTruncatedPercent) {
  auto form = ShowForm();
  form->SetCaption("unchanged");
  form->SetNatezenieSwiatlaOtoczenia(0.5f);
  EXPECT_EQ(form->Caption(), "unchanged");
  form->FShowInfo = true;
  // 0.51f is really about 0.50999999, so its percentage is 50.999999 and truncates to 50. A
  // product rounded to single precision would already be 51, and 0.29f would likewise give 29.
  const std::pair<float, const char*> cases[] = {{0.5f, "50"},  {1.0f, "100"}, {0.0f, "0"},
                                                 {0.51f, "50"}, {0.29f, "28"}, {0.49f, "49"}};
  for (auto [value, percent] : cases) {
    form->SetNatezenieSwiatlaOtoczenia(value);
    EXPECT_EQ(form->Caption(), std::string("Natezenie oswietlenia otoczenia: ") + percent + "%");
  }
}

TEST(Properties, WritesDrawTheFramesTheyShould) {
  auto form = ShowForm();
  int frames = form->frames;
  form->SetKolorTla(form->KolorTla()); // unchanged value, still a frame
  EXPECT_EQ(form->frames, ++frames);
  EXPECT_EQ(form->KolorTla(), 0);

  // The second write repeats the value and still draws, hence two frames.
  form->SetMgla(true);
  form->SetMgla(true);
  frames += 2;
  EXPECT_EQ(form->frames, frames);
  EXPECT_TRUE(glIsEnabled(GL_FOG));
  form->SetMgla(false);
  EXPECT_FALSE(form->Mgla());
  glEnable(GL_FOG); // other code switching fog shows through the property
  EXPECT_TRUE(form->Mgla());

  frames = form->frames;
  form->SetNieruchomyPokoj(true);
  EXPECT_TRUE(form->NieruchomyPokoj());
  EXPECT_EQ(form->frames, frames);
}

} // namespace
