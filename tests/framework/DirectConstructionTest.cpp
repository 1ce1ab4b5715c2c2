// A form constructed directly instead of through CreateForm or Construct: shown, it completes its
// construction and works; run as if it were the main form, the loop says what to do instead of
// ending without a word.
#include "Teksturowanie.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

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

// One way to report: each diagnostic reaches the report handler when one is set, and otherwise
// standard error as one line prefixed with the program's own name; message boxes have that name
// as their title unless the program sets one.
TEST(Reports, GoToTheHandlerOrStandardErrorWithTheProgramsName) {
  const std::string program = program_invocation_short_name;
  testing::internal::CaptureStderr();
  ReportDiagnostic("plain");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), program + ": plain\n");

  std::vector<std::string> reports;
  Application->SetReportHandler([&](const std::string& text) { reports.push_back(text); });
  testing::internal::CaptureStderr();
  DialogCapture capture;
  int width = 0, height = 0;
  EXPECT_EQ(LoadTextureImage("no-such-file.bmp", width, height), nullptr);
  Application->Run(); // no main form: it says so
  const std::string err = testing::internal::GetCapturedStderr();
  Application->SetReportHandler(nullptr);
  EXPECT_EQ(err, "");
  ASSERT_EQ(reports.size(), 2u);
  EXPECT_EQ(reports[0].rfind("no-such-file.bmp: ", 0), 0u) << reports[0];
  EXPECT_NE(reports[1].find("no main form"), std::string::npos) << reports[1];

  ASSERT_EQ(capture.dialogs.size(), 1u);
  EXPECT_EQ(capture.dialogs[0].Title, program);
  Application->SetTitle("My program");
  ShowMessage("text");
  Application->SetTitle("");
  ASSERT_EQ(capture.dialogs.size(), 2u);
  EXPECT_EQ(capture.dialogs[1].Title, "My program");
}

} // namespace
