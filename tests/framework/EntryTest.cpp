// The program entry: what escapes start-up is shown once, and the exit code is 0 unless the
// window system could not serve the program.
#include "ProgramEntry.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <chrono>

namespace {

class ThrowingScene : public TestScene {
public:
  using TestScene::TestScene;
  void AfterConstruction() override {
    TWidokan::AfterConstruction();
    throw Exception("Konstrukcja nie powiodła się");
  }
};

class ThrowingOtherScene : public TestScene {
public:
  using TestScene::TestScene;
  void AfterConstruction() override {
    TWidokan::AfterConstruction();
    throw 42;
  }
};

// Once the loop runs, closes itself the way Escape does.
class ClosingScene : public TestScene {
public:
  using TestScene::TestScene;
  void AfterConstruction() override {
    TWidokan::AfterConstruction();
    StartRotation(0, 0, 0);
    // Frames before the window is exposed draw no actors, so the count may pass 3 unseen.
    actors = [this] {
      if (frames >= 3 && !escaped) {
        escaped = true;
        Send(WM_KEYDOWN, VK_ESCAPE);
      }
    };
  }
  bool escaped = false;
};

template <class T> std::vector<TDialogRequest> RunEntry(int& exitCode) {
  DialogCapture capture;
  T* form = nullptr;
  exitCode = RunProgram(form);
  Application->Initialize(); // the entry shut the application down; later tests need it
  return capture.dialogs;
}

TEST(Entry, PlatformExceptionIsShownOnce) {
  int exitCode = -1;
  const auto dialogs = RunEntry<ThrowingScene>(exitCode);
  EXPECT_EQ(exitCode, 0);
  ASSERT_EQ(dialogs.size(), 1u);
  EXPECT_EQ(dialogs[0].Text, "Konstrukcja nie powiodła się");
  EXPECT_EQ(dialogs[0].Icon, TDialogIcon::Error);
  EXPECT_FALSE(dialogs[0].OwnerVisible); // the window was never shown
}

TEST(Entry, OtherThrownValueGivesAnEmptyMessage) {
  int exitCode = -1;
  const auto dialogs = RunEntry<ThrowingOtherScene>(exitCode);
  EXPECT_EQ(exitCode, 0);
  ASSERT_EQ(dialogs.size(), 1u);
  EXPECT_EQ(dialogs[0].Text, "");
}

TEST(Entry, EscapeEndsTheLoopWithoutADialog) {
  int exitCode = -1;
  const auto dialogs = RunEntry<ClosingScene>(exitCode);
  EXPECT_EQ(exitCode, 0);
  EXPECT_TRUE(dialogs.empty());
}

TEST(Entry, ExceptionInAnEventHandlerIsShownAndTheLoopGoesOn) {
  auto form = ShowForm();
  DialogCapture capture;
  int ticks = 0;
  form->actors = [&] {
    if (++ticks == 2) throw Exception("w obsłudze zdarzenia");
  };
  form->StartRotation(0, 0, 0);
  ASSERT_TRUE(PumpUntil([&] { return ticks > 3; }));
  ASSERT_EQ(capture.dialogs.size(), 1u);
  EXPECT_EQ(capture.dialogs[0].Text, "w obsłudze zdarzenia");
  EXPECT_GT(ticks, 3);
}

// A form destroyed while no loop runs posts its quit for the next Run; nested loops before that
// (message pumps, modal boxes) must still run, and the next Run ends at once.
TEST(Entry, QuitPostedOutsideTheLoopEndsOnlyTheNextRun) {
  { auto form = ShowForm(); } // its destruction posts the quit
  using Clock = std::chrono::steady_clock;
  const auto before = Clock::now();
  PumpEvents(150);
  EXPECT_GE(Clock::now() - before, std::chrono::milliseconds(140)) << "the pump returned at once";

  TestScene* form = nullptr;
  Application->CreateForm(form);
  const auto runStart = Clock::now();
  Application->Run(); // the form never closes itself: only the posted quit ends this Run
  EXPECT_LT(Clock::now() - runStart, std::chrono::seconds(5));
  EXPECT_EQ(Application->MainForm(), nullptr);
}

// The quit that closing the main form posts ends Run even when a handler pumps messages after it.
TEST(Entry, AQuitFollowedByANestedPumpStillEndsTheRun) {
  Application->Shutdown(); // no quit or termination left from earlier tests
  Application->Initialize();
  TestScene* form = nullptr;
  Application->CreateForm(form);
  auto* timer = new TTimer(form); // freed with the form
  timer->SetInterval(10);
  int ticks = 0;
  timer->OnTimer = [&](TObject*) {
    if (++ticks == 1) {
      form->Close();
      Application->ProcessMessagesFor(20);
    } else if (ticks == 5) {
      timer->SetEnabled(false); // a Run still going ends on a back-end with nothing left to do
    }
  };
  Application->Run();
  EXPECT_EQ(ticks, 1);
  EXPECT_EQ(Application->MainForm(), nullptr);
  Application->Shutdown(); // neither does this one leave its own
  Application->Initialize();
}

} // namespace
