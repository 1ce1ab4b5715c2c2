// A form constructed directly instead of through CreateForm or Construct: shown, it completes its
// construction and works; run as if it were the main form, the loop says what to do instead of
// ending without a word.
#include "TestSupport.h"

#include <gtest/gtest.h>

namespace {

class CountingScene : public TestScene {
public:
  using TestScene::TestScene;
  void AfterConstruction() override {
    ++afterConstructionCalls;
    TestScene::AfterConstruction();
  }
  int afterConstructionCalls = 0;
};

TEST(DirectConstruction, ShowCompletesTheConstructionAndSaysHowToCreateForms) {
  CountingScene form(Application);
  EXPECT_FALSE(form.ConstructionCompleted());
  EXPECT_EQ(form.FRC, nullptr); // no rendering context before AfterConstruction

  testing::internal::CaptureStderr();
  ShowExposed(form, 200, 150);
  const std::string err = testing::internal::GetCapturedStderr();

  EXPECT_NE(err.find("Application->CreateForm"), std::string::npos) << err;
  EXPECT_TRUE(form.ConstructionCompleted());
  EXPECT_EQ(form.afterConstructionCalls, 1);
  EXPECT_NE(form.FRC, nullptr);
  EXPECT_TRUE(PumpUntil([&] { return form.actorCalls > 0; })); // it draws like any other form
}

TEST(DirectConstruction, AFormMadeByConstructIsCompletedOnceAndShownSilently) {
  auto form = Construct<CountingScene>(Application);
  EXPECT_TRUE(form->ConstructionCompleted());
  testing::internal::CaptureStderr();
  ShowExposed(*form, 200, 150);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(form->afterConstructionCalls, 1);
}

TEST(DirectConstruction, RunWithoutAMainFormSaysWhatToDo) {
  CountingScene form(Application);
  testing::internal::CaptureStderr();
  Application->Run();
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("no main form"), std::string::npos) << err;
  EXPECT_NE(err.find("Application->CreateForm"), std::string::npos) << err;
  EXPECT_FALSE(form.Visible());
}

} // namespace
