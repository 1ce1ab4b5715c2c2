// Toolkit events sent to a form's window arrive at its window procedure as window messages: every
// key with a code, and double clicks as a window with double clicks enabled receives them.
#include "TestSupport.h"
#include "platform/qt/NativeWindow.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>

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
    if (input) {
      seen.push_back({message.Msg, message.WParam, CurrentShiftState().Bits()});
      positions.push_back(message.LParam);
    }
    TForm::WndProc(message);
  }
  std::vector<Seen> seen;
  std::vector<LPARAM> positions; // the LParam of each message in `seen`
};

void SendMouse(TForm& form, QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons held,
               QPointF at = {100, 100}) {
  QMouseEvent event(type, at, at, button, held, Qt::NoModifier);
  QCoreApplication::sendEvent(&NativeWindowOf(*form.Handle()), &event);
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
      // AZERTY: the 1 key unshifted types '&', with Shift the digit; ')' beside the 0 key
      {0x26, 10, Qt::Key_Ampersand, Qt::NoModifier, '1', 0},
      {0x31, 10, Qt::Key_1, Qt::ShiftModifier, '1', TShiftState::ssShift},
      {0x29, 20, Qt::Key_ParenRight, Qt::NoModifier, VK_UNMAPPED, 0},
      // German AltGr+Q types '@', AltGr+2 '²': Ctrl and Alt held
      {0x40, 24, Qt::Key_At, Qt::GroupSwitchModifier, VK_UNMAPPED,
       TShiftState::ssCtrl | TShiftState::ssAlt},
      {0xb2, 11, Qt::Key_twosuperior, Qt::GroupSwitchModifier, '2',
       TShiftState::ssCtrl | TShiftState::ssAlt},
  };
  for (const Case& c : cases) {
    form->seen.clear();
    for (QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
      QKeyEvent event(type, c.qtKey, c.modifiers, c.keycode, c.keysym, 0);
      QCoreApplication::sendEvent(&NativeWindowOf(*form->Handle()), &event);
    }
    EXPECT_EQ(form->seen,
              (std::vector<Seen>{{WM_KEYDOWN, c.vk, c.shift}, {WM_KEYUP, c.vk, c.shift}}))
        << std::hex << "keysym 0x" << c.keysym;
  }
}

// Each pointer event as its message: the kind and button, the MK_ flags of the buttons held and
// of Shift and Ctrl, and the position (x low, y high, whole pixels towards minus infinity; left
// of or above the window wrapped into the upper half of 16 bits). The wheel's position is the
// pointer's on the screen; its modifiers never stop it.
TEST_F(WindowInput, PointerEventsArriveAsTheirMessages) {
  struct Case {
    const char* name;
    QEvent::Type type;
    Qt::MouseButton button;
    Qt::MouseButtons held;
    Qt::KeyboardModifiers modifiers;
    QPointF at;
    QPoint wheel; // angle delta of a wheel event
    UINT msg;     // 0: no message
    WPARAM wParam;
    LPARAM lParam;
  };
  const Qt::KeyboardModifiers none = Qt::NoModifier;
  const QPointF screen = NativeWindowOf(*form->Handle()).mapToGlobal(QPointF(0, 0));
  const auto onScreen = [&](int x, int y) {
    return MakeMouseLParam(static_cast<int>(screen.x()) + x, static_cast<int>(screen.y()) + y);
  };
  const Case cases[] = {
      {"move without a button",
       QEvent::MouseMove,
       Qt::NoButton,
       Qt::NoButton,
       none,
       {30, 7},
       {},
       WM_MOUSEMOVE,
       0,
       0x0007001E},
      {"left press",
       QEvent::MouseButtonPress,
       Qt::LeftButton,
       Qt::LeftButton,
       none,
       {300, 2},
       {},
       WM_LBUTTONDOWN,
       MK_LBUTTON,
       0x0002012C},
      {"left drag with Shift",
       QEvent::MouseMove,
       Qt::NoButton,
       Qt::LeftButton,
       Qt::ShiftModifier,
       {4.75, 9.5},
       {},
       WM_MOUSEMOVE,
       MK_LBUTTON | MK_SHIFT,
       0x00090004},
      {"left release",
       QEvent::MouseButtonRelease,
       Qt::LeftButton,
       Qt::NoButton,
       none,
       {5, 6},
       {},
       WM_LBUTTONUP,
       0,
       0x00060005},
      {"right drag with Ctrl, one pixel left of the window",
       QEvent::MouseMove,
       Qt::NoButton,
       Qt::RightButton,
       Qt::ControlModifier,
       {-1, 40},
       {},
       WM_MOUSEMOVE,
       MK_RBUTTON | MK_CONTROL,
       0x0028FFFF},
      {"a fraction left of the window is the pixel left of it",
       QEvent::MouseMove,
       Qt::NoButton,
       Qt::RightButton,
       none,
       {-0.25, 3},
       {},
       WM_MOUSEMOVE,
       MK_RBUTTON,
       0x0003FFFF},
      {"ten pixels left, one above",
       QEvent::MouseMove,
       Qt::NoButton,
       Qt::LeftButton,
       none,
       {-10, -1},
       {},
       WM_MOUSEMOVE,
       MK_LBUTTON,
       static_cast<LPARAM>(0xFFFFFFF6)},
      {"right press with the left held",
       QEvent::MouseButtonPress,
       Qt::RightButton,
       Qt::LeftButton | Qt::RightButton,
       none,
       {1, 65},
       {},
       WM_RBUTTONDOWN,
       MK_LBUTTON | MK_RBUTTON,
       0x00410001},
      {"right release",
       QEvent::MouseButtonRelease,
       Qt::RightButton,
       Qt::NoButton,
       none,
       {2, 3},
       {},
       WM_RBUTTONUP,
       0,
       0x00030002},
      {"middle press",
       QEvent::MouseButtonPress,
       Qt::MiddleButton,
       Qt::MiddleButton,
       none,
       {8, 9},
       {},
       WM_MBUTTONDOWN,
       MK_MBUTTON,
       0x00090008},
      {"wheel away from the user",
       QEvent::Wheel,
       Qt::NoButton,
       Qt::NoButton,
       none,
       {10, 20},
       {0, 120},
       WM_MOUSEWHEEL,
       0x00780000,
       onScreen(10, 20)},
      {"wheel towards the user with Shift and the left button",
       QEvent::Wheel,
       Qt::NoButton,
       Qt::LeftButton,
       Qt::ShiftModifier,
       {10, 20},
       {0, -240},
       WM_MOUSEWHEEL,
       0xFF100000 | MK_LBUTTON | MK_SHIFT,
       onScreen(10, 20)},
      // The toolkit turns the vertical wheel with Alt into a horizontal one.
      {"wheel with Alt",
       QEvent::Wheel,
       Qt::NoButton,
       Qt::NoButton,
       Qt::AltModifier,
       {10, 20},
       {120, 0},
       WM_MOUSEWHEEL,
       0x00780000,
       onScreen(10, 20)},
      {"wheel with Alt, as a platform that leaves it vertical sends it",
       QEvent::Wheel,
       Qt::NoButton,
       Qt::NoButton,
       Qt::AltModifier,
       {10, 20},
       {0, -120},
       WM_MOUSEWHEEL,
       0xFF880000,
       onScreen(10, 20)},
      {"horizontal wheel",
       QEvent::Wheel,
       Qt::NoButton,
       Qt::NoButton,
       none,
       {10, 20},
       {120, 0},
       0,
       0,
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    form->seen.clear();
    form->positions.clear();
    if (c.type == QEvent::Wheel) {
      QWheelEvent event(c.at, NativeWindowOf(*form->Handle()).mapToGlobal(c.at), {}, c.wheel,
                        c.held, c.modifiers, Qt::NoScrollPhase, false);
      QCoreApplication::sendEvent(&NativeWindowOf(*form->Handle()), &event);
    } else {
      QMouseEvent event(c.type, c.at, NativeWindowOf(*form->Handle()).mapToGlobal(c.at), c.button,
                        c.held, c.modifiers);
      QCoreApplication::sendEvent(&NativeWindowOf(*form->Handle()), &event);
    }
    Application->ProcessMessages(); // a press goes out once the event loop comes round
    if (c.msg == 0) {
      EXPECT_TRUE(form->seen.empty());
      continue;
    }
    ASSERT_EQ(form->seen.size(), 1u);
    EXPECT_EQ(form->seen[0].msg, c.msg);
    EXPECT_EQ(form->seen[0].wParam, c.wParam) << std::hex << form->seen[0].wParam;
    EXPECT_EQ(form->positions[0], c.lParam) << std::hex << form->positions[0];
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
  QCoreApplication::sendEvent(&NativeWindowOf(*form->Handle()), &key);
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
