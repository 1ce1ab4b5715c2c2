#include "platform/qt/KeyTranslation.h"

#include <QGuiApplication>
#include <QKeyEvent>

#include <algorithm>
#include <iterator>
#include <string_view>

namespace widokan {

namespace {

struct KeyPair {
  quint32 from;
  WORD to;
};

template <std::size_t N> WORD Lookup(const KeyPair (&table)[N], quint32 key) {
  const auto found = std::find_if(std::begin(table), std::end(table),
                                  [key](const KeyPair& p) { return p.from == key; });
  return found == std::end(table) ? VK_UNMAPPED : found->to;
}

// The characters of the digit keys 0 to 9 with Shift on a US layout.
constexpr std::string_view kShiftedDigits = ")!@#$%^&*(";

// A printable ASCII character (0x20 to 0x7E) as the key that bears it on a US layout: the
// shifted characters map to their key too, letters of either case to the capital.
WORD VirtualKeyOfCharacter(char c) {
  if (c >= 'a' && c <= 'z') return static_cast<WORD>(c - 'a' + 'A');
  if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == ' ') return static_cast<WORD>(c);
  if (const auto digit = kShiftedDigits.find(c); digit != std::string_view::npos)
    return static_cast<WORD>('0' + digit);
  constexpr std::pair<std::string_view, WORD> punctuation[] = {
      {"=+", VK_OEM_PLUS},   {"-_", VK_OEM_MINUS}, {";:", VK_OEM_1}, {",<", VK_OEM_COMMA},
      {".>", VK_OEM_PERIOD}, {"/?", VK_OEM_2},     {"`~", VK_OEM_3}, {"[{", VK_OEM_4},
      {"\\|", VK_OEM_5},     {"]}", VK_OEM_6},     {"'\"", VK_OEM_7}};
  for (const auto& [characters, key] : punctuation)
    if (characters.find(c) != std::string_view::npos) return key;
  return VK_UNMAPPED;
}

// A character of the numeric keypad: the digits and the operators '*' '+' ',' '-' '.' '/', whose
// virtual keys follow the character codes. Any other keypad key has no code of its own.
WORD VirtualKeyOfKeypadCharacter(char c) {
  if (c >= '0' && c <= '9') return static_cast<WORD>(VK_NUMPAD0 + (c - '0'));
  if (c >= '*' && c <= '/') return static_cast<WORD>(VK_MULTIPLY + (c - '*'));
  return VK_UNMAPPED;
}

bool IsPrintableAscii(quint32 code) { return code >= 0x20 && code <= 0x7e; }

// X11 keysyms without a character. The keypad without Num Lock gives the codes of the keys it
// stands in for, as on Windows; its middle key gives VK_CLEAR.
constexpr KeyPair kX11Keys[] = {
    {0xff08, VK_BACK},     // BackSpace
    {0xff09, VK_TAB},      // Tab
    {0xfe20, VK_TAB},      // ISO_Left_Tab, Shift+Tab
    {0xff0b, VK_CLEAR},    // Clear
    {0xff0d, VK_RETURN},   // Return
    {0xff8d, VK_RETURN},   // KP_Enter
    {0xff13, VK_PAUSE},    // Pause
    {0xff14, VK_SCROLL},   // Scroll_Lock
    {0xff15, VK_SNAPSHOT}, // Sys_Req, Alt+Print
    {0xff1b, VK_ESCAPE},   // Escape
    {0xffff, VK_DELETE},   // Delete
    {0xff50, VK_HOME},     // Home
    {0xff51, VK_LEFT},     // Left
    {0xff52, VK_UP},       // Up
    {0xff53, VK_RIGHT},    // Right
    {0xff54, VK_DOWN},     // Down
    {0xff55, VK_PRIOR},    // Prior, Page Up
    {0xff56, VK_NEXT},     // Next, Page Down
    {0xff57, VK_END},      // End
    {0xff58, VK_CLEAR},    // Begin
    {0xff61, VK_SNAPSHOT}, // Print
    {0xff63, VK_INSERT},   // Insert
    {0xff67, VK_APPS},     // Menu
    {0xff69, VK_CANCEL},   // Cancel
    {0xff6b, VK_CANCEL},   // Break, Ctrl+Pause
    {0xff7f, VK_NUMLOCK},  // Num_Lock
    {0xff95, VK_HOME},     // KP_Home
    {0xff96, VK_LEFT},     // KP_Left
    {0xff97, VK_UP},       // KP_Up
    {0xff98, VK_RIGHT},    // KP_Right
    {0xff99, VK_DOWN},     // KP_Down
    {0xff9a, VK_PRIOR},    // KP_Prior
    {0xff9b, VK_NEXT},     // KP_Next
    {0xff9c, VK_END},      // KP_End
    {0xff9d, VK_CLEAR},    // KP_Begin
    {0xff9e, VK_INSERT},   // KP_Insert
    {0xff9f, VK_DELETE},   // KP_Delete
    {0xffe1, VK_SHIFT},    // Shift_L
    {0xffe2, VK_SHIFT},    // Shift_R
    {0xffe3, VK_CONTROL},  // Control_L
    {0xffe4, VK_CONTROL},  // Control_R
    {0xffe5, VK_CAPITAL},  // Caps_Lock
    {0xffe7, VK_MENU},     // Meta_L, Shift+Alt
    {0xffe8, VK_MENU},     // Meta_R
    {0xffe9, VK_MENU},     // Alt_L
    {0xffea, VK_MENU},     // Alt_R
    {0xfe03, VK_MENU},     // ISO_Level3_Shift, AltGr
    {0xffeb, VK_LWIN},     // Super_L
    {0xffec, VK_RWIN},     // Super_R
};

// The toolkit's key codes without a character.
constexpr KeyPair kQtKeys[] = {{Qt::Key_Escape, VK_ESCAPE},   {Qt::Key_Tab, VK_TAB},
                               {Qt::Key_Backtab, VK_TAB},     {Qt::Key_Backspace, VK_BACK},
                               {Qt::Key_Return, VK_RETURN},   {Qt::Key_Enter, VK_RETURN},
                               {Qt::Key_Insert, VK_INSERT},   {Qt::Key_Delete, VK_DELETE},
                               {Qt::Key_Pause, VK_PAUSE},     {Qt::Key_Print, VK_SNAPSHOT},
                               {Qt::Key_SysReq, VK_SNAPSHOT}, {Qt::Key_Clear, VK_CLEAR},
                               {Qt::Key_Home, VK_HOME},       {Qt::Key_End, VK_END},
                               {Qt::Key_Left, VK_LEFT},       {Qt::Key_Up, VK_UP},
                               {Qt::Key_Right, VK_RIGHT},     {Qt::Key_Down, VK_DOWN},
                               {Qt::Key_PageUp, VK_PRIOR},    {Qt::Key_PageDown, VK_NEXT},
                               {Qt::Key_Shift, VK_SHIFT},     {Qt::Key_Control, VK_CONTROL},
                               {Qt::Key_Meta, VK_LWIN},       {Qt::Key_Alt, VK_MENU},
                               {Qt::Key_AltGr, VK_MENU},      {Qt::Key_CapsLock, VK_CAPITAL},
                               {Qt::Key_NumLock, VK_NUMLOCK}, {Qt::Key_ScrollLock, VK_SCROLL},
                               {Qt::Key_Super_L, VK_LWIN},    {Qt::Key_Super_R, VK_RWIN},
                               {Qt::Key_Menu, VK_APPS},       {Qt::Key_Cancel, VK_CANCEL}};

constexpr quint32 kX11KeypadMultiply = 0xffaa, kX11Keypad9 = 0xffb9, kX11KeypadBase = 0xff80;
constexpr quint32 kX11F1 = 0xffbe, kX11F24 = 0xffd5;
// Keycodes that are the same in the evdev and the older keycode sets.
constexpr quint32 kIsoExtraKeycode = 94; // <LSGT>
constexpr quint32 kDigit1Keycode = 10;   // <AE01>; <AE02> to <AE09> follow, then <AE10>, the 0
constexpr quint32 kDigit0Keycode = 19;

} // namespace

WORD VirtualKeyOfX11Key(quint32 keysym, quint32 keycode) {
  if (keycode == kIsoExtraKeycode) return VK_OEM_102;
  // The main-row digit keys are digits by their position, whatever the layout puts on them (on
  // AZERTY the digits take Shift). Elsewhere on the keyboard the characters of the US layout's
  // shifted digits belong to keys without a code of their own.
  if (keycode >= kDigit1Keycode && keycode < kDigit0Keycode)
    return static_cast<WORD>('1' + (keycode - kDigit1Keycode));
  if (keycode == kDigit0Keycode) return '0';
  if (keycode != 0 && keysym <= 0x7f &&
      kShiftedDigits.find(static_cast<char>(keysym)) != std::string_view::npos)
    return VK_UNMAPPED;
  if (IsPrintableAscii(keysym)) return VirtualKeyOfCharacter(static_cast<char>(keysym));
  if (keysym >= kX11KeypadMultiply && keysym <= kX11Keypad9)
    return VirtualKeyOfKeypadCharacter(static_cast<char>(keysym - kX11KeypadBase));
  if (keysym >= kX11F1 && keysym <= kX11F24) return static_cast<WORD>(VK_F1 + (keysym - kX11F1));
  return Lookup(kX11Keys, keysym);
}

WORD VirtualKeyOfQtKey(int key, Qt::KeyboardModifiers modifiers) {
  const auto code = static_cast<quint32>(key);
  if (IsPrintableAscii(code)) {
    const char c = static_cast<char>(code);
    return (modifiers & Qt::KeypadModifier) ? VirtualKeyOfKeypadCharacter(c)
                                            : VirtualKeyOfCharacter(c);
  }
  if (key >= Qt::Key_F1 && key <= Qt::Key_F24) return static_cast<WORD>(VK_F1 + (key - Qt::Key_F1));
  return Lookup(kQtKeys, code);
}

namespace {

// The X11 and the Wayland plugins both report xkb keysyms and keycodes with their key events.
bool PlatformGivesXkbKeys() {
  const QString platform = QGuiApplication::platformName();
  return platform == QLatin1String("xcb") || platform.startsWith(QLatin1String("wayland"));
}

} // namespace

WORD VirtualKeyOf(const QKeyEvent& event) {
  if (const quint32 keysym = event.nativeVirtualKey(); keysym != 0 && PlatformGivesXkbKeys()) {
    return VirtualKeyOfX11Key(keysym, event.nativeScanCode());
  }
  return VirtualKeyOfQtKey(event.key(), event.modifiers());
}

// AltGr (the toolkit's group switch) is Ctrl and Alt together, as Windows reports it.
TShiftState ShiftStateOf(Qt::KeyboardModifiers modifiers) {
  unsigned bits = 0;
  if (modifiers & Qt::ShiftModifier) bits |= TShiftState::ssShift;
  if (modifiers & (Qt::AltModifier | Qt::GroupSwitchModifier)) bits |= TShiftState::ssAlt;
  if (modifiers & (Qt::ControlModifier | Qt::GroupSwitchModifier)) bits |= TShiftState::ssCtrl;
  return TShiftState(bits);
}

WPARAM MouseFlagsOf(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers) {
  WPARAM flags = 0;
  if (buttons & Qt::LeftButton) flags |= MK_LBUTTON;
  if (buttons & Qt::RightButton) flags |= MK_RBUTTON;
  if (buttons & Qt::MiddleButton) flags |= MK_MBUTTON;
  if (buttons & Qt::XButton1) flags |= MK_XBUTTON1;
  if (buttons & Qt::XButton2) flags |= MK_XBUTTON2;
  if (modifiers & Qt::ShiftModifier) flags |= MK_SHIFT;
  if (modifiers & (Qt::ControlModifier | Qt::GroupSwitchModifier)) flags |= MK_CONTROL;
  return flags;
}

UINT MouseMessageOf(QEvent::Type type, Qt::MouseButton button) {
  // Columns: left, right, middle, any further button.
  constexpr UINT press[] = {WM_LBUTTONDOWN, WM_RBUTTONDOWN, WM_MBUTTONDOWN, WM_XBUTTONDOWN};
  constexpr UINT release[] = {WM_LBUTTONUP, WM_RBUTTONUP, WM_MBUTTONUP, WM_XBUTTONUP};
  constexpr UINT doubleClick[] = {WM_LBUTTONDBLCLK, WM_RBUTTONDBLCLK, WM_MBUTTONDBLCLK,
                                  WM_XBUTTONDBLCLK};
  const int column = button == Qt::LeftButton     ? 0
                     : button == Qt::RightButton  ? 1
                     : button == Qt::MiddleButton ? 2
                                                  : 3;
  switch (type) {
  case QEvent::MouseMove: return WM_MOUSEMOVE;
  case QEvent::MouseButtonPress: return press[column];
  case QEvent::MouseButtonRelease: return release[column];
  case QEvent::MouseButtonDblClick: return doubleClick[column];
  default: return 0;
  }
}

} // namespace widokan
