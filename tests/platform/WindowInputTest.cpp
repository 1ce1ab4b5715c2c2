// Toolkit events sent to a form's window arrive at its window procedure as window messages: every
// key with a code, and double clicks as a window with double clicks enabled receives them.
#include "TestSupport.h"
#include "platform/NativeWindow.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>

#include <gtest/gtest.h>

#include <ios>
#include <ostream>
#include <vector>

// The tests reach the platform's internals.
using namespace widokan;

namespace {

struct Seen {
  UINT msg;
  WPARAM wParam;
  unsigned shift;
  bool operator==(const Seen&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Seen& s) {
  return out << std::hex << "{0x" << s.msg << ", 0x" << s.wParam << ", " << s.shift << "}";
}

// A form without a rendering context that records the key and mouse messages it receives.
class MessageLog : public TForm {
public:
  explicit MessageLog(TComponent* owner) : TForm(owner) {}
  void WndProc(TMessage& message) override {
    const bool input = (message.Msg >= WM_KEYDOWN && message.Msg <= WM_KEYUP) ||
                       (message.Msg >= WM_MOUSEMOVE && message.Msg <= WM_XBUTTONDBLCLK);
    if (input) seen.push_back({message.Msg, message.WParam, CurrentShiftState().Bits()});
    TForm::WndProc(message);
  }
  std::vector<Seen> seen;
};

void SendMouse(TForm& form, QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons held,
               QPointF at = {100, 100}) {
  QMouseEvent event(type, at, at, button, held, Qt::NoModifier);
  QCoreApplication::sendEvent(form.Handle(), &event);
}

// The events of one click of a button; the press of the second click of a double click is
// followed at once by the double click, as the toolkit delivers them.
void Click(TForm& form, Qt::MouseButton button, bool second = false) {
  SendMouse(form, QEvent::MouseButtonPress, button, button);
  if (second) SendMouse(form, QEvent::MouseButtonDblClick, button, button);
  SendMouse(form, QEvent::MouseButtonRelease, button, Qt::NoButton);
}

class WindowInput : public ::testing::Test {
protected:
  std::unique_ptr<MessageLog> form = Construct<MessageLog>(Application);
};

TEST_F(WindowInput, EveryKeyReachesTheFormWithItsCode) {
  struct Case {
    quint32 keysym, keycode;
    int qtKey;
    Qt::KeyboardModifiers modifiers;
    WORD vk;
    unsigned shift;
  };
  const Case cases[] = {
      {0xff50, 110, Qt::Key_Home, Qt::NoModifier, VK_HOME, 0},
      {0xff95, 79, Qt::Key_Home, Qt::KeypadModifier, VK_HOME, 0}, // keypad 7 without Num Lock
      {0x3a, 47, Qt::Key_Colon, Qt::ShiftModifier, VK_OEM_1, TShiftState::ssShift},
      {0x3c, 94, Qt::Key_Less, Qt::NoModifier, VK_OEM_102, 0},
      {0xffe5, 66, Qt::Key_CapsLock, Qt::NoModifier, VK_CAPITAL, 0},
      {0xe4, 48, Qt::Key_Adiaeresis, Qt::NoModifier, VK_UNMAPPED, 0},
      {0x6e, 57, Qt::Key_N, Qt::ControlModifier | Qt::AltModifier, 'N',
       TShiftState::ssCtrl | TShiftState::ssAlt},
      {0, 0, Qt::Key_End, Qt::NoModifier, VK_END, 0}, // no keysym: the toolkit's key code serves
  };
  for (const Case& c : cases) {
    form->seen.clear();
    for (QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
      QKeyEvent event(type, c.qtKey, c.modifiers, c.keycode, c.keysym, 0);
      QCoreApplication::sendEvent(form->Handle(), &event);
    }
    EXPECT_EQ(form->seen,
              (std::vector<Seen>{{WM_KEYDOWN, c.vk, c.shift}, {WM_KEYUP, c.vk, c.shift}}))
        << std::hex << "keysym 0x" << c.keysym;
  }
}

TEST_F(WindowInput, SecondPressOfADoubleClickArrivesAsTheDoubleClickOnly) {
  Click(*form, Qt::LeftButton);
  Click(*form, Qt::LeftButton, true);
  Click(*form, Qt::RightButton);
  Click(*form, Qt::RightButton, true);
  const std::vector<Seen> expected = {{WM_LBUTTONDOWN, MK_LBUTTON, 0},   {WM_LBUTTONUP, 0, 0},
                                      {WM_LBUTTONDBLCLK, MK_LBUTTON, 0}, {WM_LBUTTONUP, 0, 0},
                                      {WM_RBUTTONDOWN, MK_RBUTTON, 0},   {WM_RBUTTONUP, 0, 0},
                                      {WM_RBUTTONDBLCLK, MK_RBUTTON, 0}, {WM_RBUTTONUP, 0, 0}};
  EXPECT_EQ(form->seen, expected);
}

TEST_F(WindowInput, AHeldPressGoesOutFirstAndWhenTheEventLoopComesRound) {
  SendMouse(*form, QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton);
  EXPECT_TRUE(form->seen.empty()); // it may yet be a double click
  Application->ProcessMessages();
  EXPECT_EQ(form->seen, (std::vector<Seen>{{WM_LBUTTONDOWN, MK_LBUTTON, 0}}));

  // A press followed by anything but its double click keeps its place before it.
  form->seen.clear();
  SendMouse(*form, QEvent::MouseButtonPress, Qt::RightButton, Qt::LeftButton | Qt::RightButton);
  SendMouse(*form, QEvent::MouseMove, Qt::NoButton, Qt::LeftButton | Qt::RightButton, {110, 100});
  QKeyEvent key(QEvent::KeyPress, Qt::Key_Home, Qt::NoModifier, 110, 0xff50, 0);
  QCoreApplication::sendEvent(form->Handle(), &key);
  EXPECT_EQ(form->seen, (std::vector<Seen>{{WM_RBUTTONDOWN, MK_LBUTTON | MK_RBUTTON, 0},
                                           {WM_MOUSEMOVE, MK_LBUTTON | MK_RBUTTON, 0},
                                           {WM_KEYDOWN, VK_HOME, 0}}));
  Application->ProcessMessages();
  EXPECT_EQ(form->seen.size(), 3u); // sent once only
}

// A small flick starts a spin; a double click right after it leaves the spin running, since
// its second press is no press for the camera.
TEST(DoubleClick, LeavesASpinRunning) {
  auto scene = ShowForm();
  SendMouse(*scene, QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton);
  SendMouse(*scene, QEvent::MouseMove, Qt::NoButton, Qt::LeftButton, {103, 101});
  SendMouse(*scene, QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, {103, 101});
  ASSERT_TRUE(scene->FRotationTimer->Enabled());
  Click(*scene, Qt::LeftButton, true);
  PumpEvents(20);
  EXPECT_TRUE(scene->FRotationTimer->Enabled());
  EXPECT_GT(scene->FSpeedPhi, 0.0f); // the press did not zero it
}

} // namespace
