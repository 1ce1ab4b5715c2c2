// Keysyms, toolkit keys, modifiers and buttons as the codes and flags of window messages.
#include "platform/qt/KeyTranslation.h"

#include <gtest/gtest.h>

#include <ios>

// The tests reach the platform's internals.
using namespace widokan;

namespace {

struct X11Case {
  quint32 keysym;
  quint32 keycode; // 0 where the key's position does not matter
  WORD key;
};

TEST(KeyTranslation, X11KeysymsGiveTheirVirtualKeys) {
  const X11Case cases[] = {
      // letters of either case, digits, and the digit row with Shift held
      {'a', 0, 'A'},
      {'Z', 0, 'Z'},
      {'0', 0, '0'},
      {'7', 0, '7'},
      {'!', 0, '1'},
      {')', 0, '0'},
      {'*', 0, '8'},
      {' ', 0, VK_SPACE},
      // punctuation, unshifted and shifted
      {'=', 0, VK_OEM_PLUS},
      {'+', 0, VK_OEM_PLUS},
      {'-', 0, VK_OEM_MINUS},
      {'_', 0, VK_OEM_MINUS},
      {';', 0, VK_OEM_1},
      {':', 0, VK_OEM_1},
      {',', 0, VK_OEM_COMMA},
      {'<', 59, VK_OEM_COMMA},
      {'.', 0, VK_OEM_PERIOD},
      {'>', 60, VK_OEM_PERIOD},
      {'/', 0, VK_OEM_2},
      {'?', 0, VK_OEM_2},
      {'`', 0, VK_OEM_3},
      {'~', 0, VK_OEM_3},
      {'[', 0, VK_OEM_4},
      {'{', 0, VK_OEM_4},
      {'\\', 0, VK_OEM_5},
      {'|', 0, VK_OEM_5},
      {']', 0, VK_OEM_6},
      {'}', 0, VK_OEM_6},
      {'\'', 0, VK_OEM_7},
      {'"', 0, VK_OEM_7},
      // the main-row digit keys by position, whatever they bear: US with Shift, AZERTY (French),
      // QWERTZ (German) with Shift, Polish with AltGr
      {'!', 10, '1'},
      {')', 19, '0'},
      {'&', 10, '1'},
      {0xe9, 11, '2'}, // eacute
      {'"', 12, '3'},
      {'\'', 13, '4'},
      {'(', 14, '5'},
      {'-', 15, '6'},
      {0xe8, 16, '7'}, // egrave
      {'_', 17, '8'},
      {0xe7, 18, '9'}, // ccedilla
      {0xe0, 19, '0'}, // agrave
      {'1', 10, '1'},
      {0xa7, 12, '3'}, // section sign
      {'=', 19, '0'},
      {0xb2, 11, '2'}, // twosuperior
      // the characters of the US shifted digits on other keys: AZERTY ')', '*', '$' and '!';
      // German AltGr+Q
      {')', 20, VK_UNMAPPED},
      {'*', 51, VK_UNMAPPED},
      {'$', 35, VK_UNMAPPED},
      {'!', 61, VK_UNMAPPED},
      {'@', 24, VK_UNMAPPED},
      // letters by the layout's letter: A on AZERTY where US has Q, Z on QWERTZ where US has Y
      {'a', 24, 'A'},
      {'z', 29, 'Z'},
      // the ISO layouts' equals and minus keys where the US layout has them
      {'=', 21, VK_OEM_PLUS},
      {'+', 35, VK_OEM_PLUS},
      {'-', 61, VK_OEM_MINUS},
      // the extra key of ISO keyboards, whatever it bears
      {'<', 94, VK_OEM_102},
      {'>', 94, VK_OEM_102},
      {'|', 94, VK_OEM_102},
      // editing and navigation
      {0xff50, 0, VK_HOME},
      {0xff57, 0, VK_END},
      {0xff55, 0, VK_PRIOR},
      {0xff56, 0, VK_NEXT},
      {0xff63, 0, VK_INSERT},
      {0xffff, 0, VK_DELETE},
      // the arrows by number, so that a code swapped between two of them shows
      {0xff51, 0, 37},
      {0xff52, 0, 38},
      {0xff53, 0, 39},
      {0xff54, 0, 40},
      {0xff08, 0, VK_BACK},
      {0xff09, 0, VK_TAB},
      {0xfe20, 0, VK_TAB},
      {0xff0d, 0, VK_RETURN},
      {0xff1b, 0, VK_ESCAPE},
      {0xff0b, 0, VK_CLEAR},
      // locks, system keys, modifiers
      {0xffe5, 0, VK_CAPITAL},
      {0xff7f, 0, VK_NUMLOCK},
      {0xff14, 0, VK_SCROLL},
      {0xff13, 0, VK_PAUSE},
      {0xff61, 0, VK_SNAPSHOT},
      {0xff15, 0, VK_SNAPSHOT},
      {0xff6b, 0, VK_CANCEL},
      {0xffeb, 0, VK_LWIN},
      {0xffec, 0, VK_RWIN},
      {0xff67, 0, VK_APPS},
      {0xffe1, 0, VK_SHIFT},
      {0xffe4, 0, VK_CONTROL},
      {0xffe9, 0, VK_MENU},
      {0xfe03, 0, VK_MENU},
      // function keys
      {0xffbe, 0, VK_F1},
      {0xffc9, 0, 0x7B},
      {0xffca, 0, 0x7C},
      {0xffd5, 0, VK_F24},
      // the keypad with Num Lock
      {0xffb0, 0, VK_NUMPAD0},
      {0xffb9, 0, 0x69},
      {0xffaa, 0, VK_MULTIPLY},
      {0xffab, 0, VK_ADD},
      {0xffac, 0, VK_SEPARATOR},
      {0xffad, 0, VK_SUBTRACT},
      {0xffae, 0, VK_DECIMAL},
      {0xffaf, 0, VK_DIVIDE},
      {0xff8d, 0, VK_RETURN},
      // the keypad without Num Lock: the keys it stands in for
      {0xff95, 0, VK_HOME},
      {0xff96, 0, VK_LEFT},
      {0xff97, 0, VK_UP},
      {0xff98, 0, VK_RIGHT},
      {0xff99, 0, VK_DOWN},
      {0xff9a, 0, VK_PRIOR},
      {0xff9b, 0, VK_NEXT},
      {0xff9c, 0, VK_END},
      {0xff9d, 0, VK_CLEAR},
      {0xff9e, 0, VK_INSERT},
      {0xff9f, 0, VK_DELETE},
      // no code of their own: F25, keypad '=', Latin-1 and Cyrillic letters, a dead key, a
      // multimedia key, no keysym at all
      {0xffd6, 0, VK_UNMAPPED},
      {0xffbd, 0, VK_UNMAPPED},
      {0xe4, 0, VK_UNMAPPED},
      {0xdf, 0, VK_UNMAPPED},
      {0x6c1, 0, VK_UNMAPPED},
      {0xfe51, 0, VK_UNMAPPED},
      {0x1008ff12, 0, VK_UNMAPPED},
      {0, 0, VK_UNMAPPED}};
  for (const X11Case& c : cases)
    EXPECT_EQ(VirtualKeyOfX11Key(c.keysym, c.keycode), c.key)
        << std::hex << "keysym 0x" << c.keysym << ", keycode " << std::dec << c.keycode;
}

struct QtCase {
  int key;
  Qt::KeyboardModifiers modifiers;
  WORD vk;
};

TEST(KeyTranslation, ToolkitKeysGiveTheSameVirtualKeys) {
  const Qt::KeyboardModifiers none = Qt::NoModifier, pad = Qt::KeypadModifier;
  const QtCase cases[] = {{Qt::Key_A, none, 'A'},
                          {Qt::Key_A, Qt::ShiftModifier, 'A'},
                          {Qt::Key_5, none, '5'},
                          {Qt::Key_Exclam, Qt::ShiftModifier, '1'},
                          {Qt::Key_Asterisk, Qt::ShiftModifier, '8'},
                          {Qt::Key_Equal, none, VK_OEM_PLUS},
                          {Qt::Key_Plus, Qt::ShiftModifier, VK_OEM_PLUS},
                          {Qt::Key_Minus, none, VK_OEM_MINUS},
                          {Qt::Key_Semicolon, none, VK_OEM_1},
                          {Qt::Key_BracketLeft, none, VK_OEM_4},
                          {Qt::Key_QuoteDbl, Qt::ShiftModifier, VK_OEM_7},
                          {Qt::Key_5, pad, 0x65},
                          {Qt::Key_Plus, pad, VK_ADD},
                          {Qt::Key_Minus, pad, VK_SUBTRACT},
                          {Qt::Key_Asterisk, pad, VK_MULTIPLY},
                          {Qt::Key_Slash, pad, VK_DIVIDE},
                          {Qt::Key_Period, pad, VK_DECIMAL},
                          {Qt::Key_Comma, pad, VK_SEPARATOR},
                          {Qt::Key_Equal, pad, VK_UNMAPPED}, // the keypad has no ambient command
                          {Qt::Key_Enter, pad, VK_RETURN},
                          {Qt::Key_Home, pad, VK_HOME},
                          {Qt::Key_Clear, pad, VK_CLEAR},
                          {Qt::Key_Home, none, VK_HOME},
                          {Qt::Key_Left, none, 37},
                          {Qt::Key_Up, none, 38},
                          {Qt::Key_Right, none, 39},
                          {Qt::Key_Down, none, 40},
                          {Qt::Key_Up, pad, 38}, // keypad 8 without Num Lock
                          {Qt::Key_End, none, VK_END},
                          {Qt::Key_PageUp, none, VK_PRIOR},
                          {Qt::Key_PageDown, none, VK_NEXT},
                          {Qt::Key_Insert, none, VK_INSERT},
                          {Qt::Key_Delete, none, VK_DELETE},
                          {Qt::Key_CapsLock, none, VK_CAPITAL},
                          {Qt::Key_NumLock, none, VK_NUMLOCK},
                          {Qt::Key_ScrollLock, none, VK_SCROLL},
                          {Qt::Key_Pause, none, VK_PAUSE},
                          {Qt::Key_Print, none, VK_SNAPSHOT},
                          {Qt::Key_Super_L, none, VK_LWIN},
                          {Qt::Key_Super_R, none, VK_RWIN},
                          {Qt::Key_Menu, none, VK_APPS},
                          {Qt::Key_Return, none, VK_RETURN},
                          {Qt::Key_Escape, none, VK_ESCAPE},
                          {Qt::Key_F1, none, VK_F1},
                          {Qt::Key_F24, none, VK_F24},
                          {Qt::Key_F25, none, VK_UNMAPPED},
                          {Qt::Key_Adiaeresis, none, VK_UNMAPPED},
                          {Qt::Key_unknown, none, VK_UNMAPPED},
                          {0, none, VK_UNMAPPED}};
  for (const QtCase& c : cases)
    EXPECT_EQ(VirtualKeyOfQtKey(c.key, c.modifiers), c.vk)
        << std::hex << "key 0x" << c.key << ", modifiers 0x" << c.modifiers.toInt();
}

// Every key reaches the form with a code (the spare code's own value is checked where it is
// defined).
TEST(KeyTranslation, EveryKeyGetsACode) {
  for (quint32 keysym = 0; keysym <= 0xffff; ++keysym)
    ASSERT_NE(VirtualKeyOfX11Key(keysym, 0), 0) << std::hex << keysym;
  for (int key = 0; key <= 0xff; ++key)
    ASSERT_NE(VirtualKeyOfQtKey(key, Qt::NoModifier), 0) << std::hex << key;
  for (int key = Qt::Key_Escape; key <= Qt::Key_Direction_R; ++key)
    ASSERT_NE(VirtualKeyOfQtKey(key, Qt::NoModifier), 0) << std::hex << key;
}

TEST(KeyTranslation, ModifiersGiveTheShiftState) {
  const std::pair<Qt::KeyboardModifiers, unsigned> cases[] = {
      {Qt::NoModifier, 0},
      {Qt::ShiftModifier, TShiftState::ssShift},
      {Qt::ControlModifier, TShiftState::ssCtrl},
      {Qt::AltModifier, TShiftState::ssAlt},
      {Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier, 7},
      // AltGr, the toolkit's group switch, is Ctrl and Alt
      {Qt::GroupSwitchModifier, TShiftState::ssCtrl | TShiftState::ssAlt},
      {Qt::GroupSwitchModifier | Qt::ShiftModifier, 7},
      {Qt::MetaModifier | Qt::KeypadModifier, 0}};
  for (auto [modifiers, bits] : cases)
    EXPECT_EQ(ShiftStateOf(modifiers).Bits(), bits) << std::hex << modifiers.toInt();
}

TEST(MouseTranslation, ButtonsAndModifiersGiveTheKeyFlags) {
  struct Case {
    Qt::MouseButtons buttons;
    Qt::KeyboardModifiers modifiers;
    WPARAM flags;
  };
  const Case cases[] = {
      {Qt::NoButton, Qt::NoModifier, 0},
      {Qt::LeftButton, Qt::NoModifier, MK_LBUTTON},
      {Qt::RightButton, Qt::NoModifier, MK_RBUTTON},
      {Qt::MiddleButton, Qt::NoModifier, MK_MBUTTON},
      {Qt::XButton1, Qt::NoModifier, MK_XBUTTON1},
      {Qt::XButton2, Qt::NoModifier, MK_XBUTTON2},
      {Qt::LeftButton | Qt::RightButton, Qt::NoModifier, MK_LBUTTON | MK_RBUTTON},
      {Qt::LeftButton, Qt::ShiftModifier, MK_LBUTTON | MK_SHIFT},
      {Qt::RightButton, Qt::ControlModifier, MK_RBUTTON | MK_CONTROL},
      {Qt::LeftButton, Qt::GroupSwitchModifier, MK_LBUTTON | MK_CONTROL}, // AltGr holds Ctrl
      {Qt::LeftButton, Qt::AltModifier | Qt::MetaModifier, MK_LBUTTON},   // no flag for these
  };
  for (const Case& c : cases)
    EXPECT_EQ(MouseFlagsOf(c.buttons, c.modifiers), c.flags)
        << std::hex << c.buttons.toInt() << " " << c.modifiers.toInt();
}

TEST(MouseTranslation, EventKindAndButtonGiveTheMessage) {
  struct Case {
    QEvent::Type type;
    Qt::MouseButton button;
    UINT msg;
  };
  const Case cases[] = {
      {QEvent::MouseMove, Qt::NoButton, WM_MOUSEMOVE},
      {QEvent::MouseButtonPress, Qt::LeftButton, WM_LBUTTONDOWN},
      {QEvent::MouseButtonPress, Qt::RightButton, WM_RBUTTONDOWN},
      {QEvent::MouseButtonPress, Qt::MiddleButton, WM_MBUTTONDOWN},
      {QEvent::MouseButtonPress, Qt::XButton1, WM_XBUTTONDOWN},
      {QEvent::MouseButtonRelease, Qt::LeftButton, WM_LBUTTONUP},
      {QEvent::MouseButtonRelease, Qt::RightButton, WM_RBUTTONUP},
      {QEvent::MouseButtonRelease, Qt::MiddleButton, WM_MBUTTONUP},
      {QEvent::MouseButtonRelease, Qt::XButton2, WM_XBUTTONUP},
      {QEvent::MouseButtonDblClick, Qt::LeftButton, WM_LBUTTONDBLCLK},
      {QEvent::MouseButtonDblClick, Qt::RightButton, WM_RBUTTONDBLCLK},
      {QEvent::MouseButtonDblClick, Qt::MiddleButton, WM_MBUTTONDBLCLK},
      {QEvent::MouseButtonDblClick, Qt::XButton1, WM_XBUTTONDBLCLK},
      {QEvent::Wheel, Qt::NoButton, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(MouseMessageOf(c.type, c.button), c.msg) << c.type << " " << c.button;
}

} // namespace
