// Basic types and window-message codes shared by the platform layer and everything above it.
// The numeric values are the Win32 ones: the framework's contract with the window system is the
// window-message protocol, so code above this layer never sees a toolkit type.
#pragma once

#include "Api.h"

#include <cstdint>
#include <functional>
#include <string>

// The objects behind the handles below, private to the platform layer (declared before the
// exported part: they are not part of the interface).
namespace widokan {
class FormWindow;
struct DeviceContext;
struct RenderingContext;
struct FontObject;
} // namespace widokan

#pragma GCC visibility push(default)

using BYTE = std::uint8_t;
using WORD = std::uint16_t;
using DWORD = std::uint32_t;
using UINT = unsigned int;
using BOOL = int;

// Macros, as other C libraries' headers (libjpeg's among them) define the same two.
#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif

using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;
using LRESULT = std::intptr_t;

// A 32-bit colour, 0x00BBGGRR: red in the low byte.
using TColor = std::int32_t;

// Opaque handles. Each names an object that lives inside the platform layer.
using HWND = widokan::FormWindow*;
using HDC = widokan::DeviceContext*;
using HGLRC = widokan::RenderingContext*;
using HFONT = widokan::FontObject*;

struct TMessage {
  UINT Msg = 0;
  WPARAM WParam = 0;
  LPARAM LParam = 0;
  LRESULT Result = 0;
};

// Packs a client position the way mouse messages carry it: y in the high word, x in the low
// word, each wrapped to 16 bits (a position left of the window arrives as 65535 and below).
constexpr LPARAM MakeMouseLParam(int x, int y) {
  return static_cast<LPARAM>((static_cast<std::uint32_t>(y & 0xFFFF) << 16) |
                             static_cast<std::uint32_t>(x & 0xFFFF));
}
// Wheel messages carry the signed delta in the high word of WParam.
constexpr WPARAM MakeWheelWParam(int delta, WPARAM keyFlags = 0) {
  return static_cast<WPARAM>((static_cast<std::uint32_t>(delta & 0xFFFF) << 16) |
                             (keyFlags & 0xFFFF));
}

// Window messages.
constexpr UINT WM_SIZE = 0x0005;
constexpr UINT WM_PAINT = 0x000F;
constexpr UINT WM_CLOSE = 0x0010;
constexpr UINT WM_KEYDOWN = 0x0100;
constexpr UINT WM_KEYUP = 0x0101;
constexpr UINT WM_SYSCOMMAND = 0x0112;
constexpr UINT WM_TIMER = 0x0113;
constexpr UINT WM_MOUSEMOVE = 0x0200;
constexpr UINT WM_LBUTTONDOWN = 0x0201;
constexpr UINT WM_LBUTTONUP = 0x0202;
constexpr UINT WM_LBUTTONDBLCLK = 0x0203;
constexpr UINT WM_RBUTTONDOWN = 0x0204;
constexpr UINT WM_RBUTTONUP = 0x0205;
constexpr UINT WM_RBUTTONDBLCLK = 0x0206;
constexpr UINT WM_MBUTTONDOWN = 0x0207;
constexpr UINT WM_MBUTTONUP = 0x0208;
constexpr UINT WM_MBUTTONDBLCLK = 0x0209;
constexpr UINT WM_MOUSEWHEEL = 0x020A;
constexpr UINT WM_XBUTTONDOWN = 0x020B;
constexpr UINT WM_XBUTTONUP = 0x020C;
constexpr UINT WM_XBUTTONDBLCLK = 0x020D;
constexpr UINT WM_SIZING = 0x0214;

// WM_SIZE kinds.
constexpr WPARAM SIZE_RESTORED = 0;
constexpr WPARAM SIZE_MINIMIZED = 1;
constexpr WPARAM SIZE_MAXIMIZED = 2;

// Key and button flags of mouse messages.
constexpr WPARAM MK_LBUTTON = 0x0001;
constexpr WPARAM MK_RBUTTON = 0x0002;
constexpr WPARAM MK_SHIFT = 0x0004;
constexpr WPARAM MK_CONTROL = 0x0008;
constexpr WPARAM MK_MBUTTON = 0x0010;
constexpr WPARAM MK_XBUTTON1 = 0x0020;
constexpr WPARAM MK_XBUTTON2 = 0x0040;

// System commands (WParam of WM_SYSCOMMAND, low four bits reserved).
constexpr WPARAM SC_MINIMIZE = 0xF020;
constexpr WPARAM SC_MAXIMIZE = 0xF030;
constexpr WPARAM SC_CLOSE = 0xF060;
constexpr WPARAM SC_RESTORE = 0xF120;

// Virtual-key codes.
constexpr WORD VK_CANCEL = 0x03; // Break
constexpr WORD VK_BACK = 0x08;
constexpr WORD VK_TAB = 0x09;
constexpr WORD VK_CLEAR = 0x0C; // keypad 5 without Num Lock
constexpr WORD VK_RETURN = 0x0D;
constexpr WORD VK_SHIFT = 0x10;
constexpr WORD VK_CONTROL = 0x11;
constexpr WORD VK_MENU = 0x12; // Alt
constexpr WORD VK_PAUSE = 0x13;
constexpr WORD VK_CAPITAL = 0x14; // Caps Lock
constexpr WORD VK_ESCAPE = 0x1B;
constexpr WORD VK_SPACE = 0x20;
constexpr WORD VK_PRIOR = 0x21; // Page Up
constexpr WORD VK_NEXT = 0x22;  // Page Down
constexpr WORD VK_END = 0x23;
constexpr WORD VK_HOME = 0x24;
constexpr WORD VK_LEFT = 0x25;
constexpr WORD VK_UP = 0x26;
constexpr WORD VK_RIGHT = 0x27;
constexpr WORD VK_DOWN = 0x28;
constexpr WORD VK_SNAPSHOT = 0x2C; // Print Screen
constexpr WORD VK_INSERT = 0x2D;
constexpr WORD VK_DELETE = 0x2E;
constexpr WORD VK_LWIN = 0x5B;
constexpr WORD VK_RWIN = 0x5C;
constexpr WORD VK_APPS = 0x5D; // the menu key
constexpr WORD VK_NUMPAD0 = 0x60;
constexpr WORD VK_MULTIPLY = 0x6A;
constexpr WORD VK_ADD = 0x6B;
constexpr WORD VK_SEPARATOR = 0x6C;
constexpr WORD VK_SUBTRACT = 0x6D;
constexpr WORD VK_DECIMAL = 0x6E;
constexpr WORD VK_DIVIDE = 0x6F;
constexpr WORD VK_F1 = 0x70; // F1 to F24 are 0x70 to 0x87
constexpr WORD VK_F24 = 0x87;
constexpr WORD VK_NUMLOCK = 0x90;
constexpr WORD VK_SCROLL = 0x91;     // Scroll Lock
constexpr WORD VK_OEM_1 = 0xBA;      // ';' and ':' on US layouts
constexpr WORD VK_OEM_PLUS = 0xBB;   // the key bearing '=' and '+'
constexpr WORD VK_OEM_COMMA = 0xBC;  // ',' and '<'
constexpr WORD VK_OEM_MINUS = 0xBD;  // the main-row '-' key
constexpr WORD VK_OEM_PERIOD = 0xBE; // '.' and '>'
constexpr WORD VK_OEM_2 = 0xBF;      // '/' and '?'
constexpr WORD VK_OEM_3 = 0xC0;      // '`' and '~'
constexpr WORD VK_OEM_4 = 0xDB;      // '[' and '{'
constexpr WORD VK_OEM_5 = 0xDC;      // '\' and '|'
constexpr WORD VK_OEM_6 = 0xDD;      // ']' and '}'
constexpr WORD VK_OEM_7 = 0xDE;      // '\'' and '"'
constexpr WORD VK_OEM_102 = 0xE2;    // the extra key of ISO keyboards, next to the left Shift
// A key with no virtual-key code of its own (a key of another layout, an unusual function key).
// No command of the framework or the demo uses it; the key still reaches the form.
constexpr WORD VK_UNMAPPED = 0xFF;
static_assert(VK_UNMAPPED != 0 && (VK_UNMAPPED < '0' || VK_UNMAPPED > '9') &&
                  (VK_UNMAPPED < 'A' || VK_UNMAPPED > 'Z') && VK_UNMAPPED != VK_OEM_PLUS &&
                  VK_UNMAPPED != VK_OEM_MINUS && VK_UNMAPPED != VK_RETURN &&
                  VK_UNMAPPED != VK_ESCAPE && VK_UNMAPPED != VK_F1,
              "the spare code must be no key that runs a command");

// ShowWindow commands.
constexpr int SW_SHOWMAXIMIZED = 3;
constexpr int SW_RESTORE = 9;

// Message box flags.
constexpr UINT MB_OK = 0x00000000;
constexpr UINT MB_ICONERROR = 0x00000010;
constexpr UINT MB_ICONQUESTION = 0x00000020;
constexpr UINT MB_ICONWARNING = 0x00000030;
constexpr UINT MB_ICONINFORMATION = 0x00000040;

// Modifier keys held with a key or mouse event.
class TShiftState {
public:
  enum Flag : unsigned { ssShift = 1, ssAlt = 2, ssCtrl = 4 };
  constexpr TShiftState() = default;
  constexpr TShiftState(unsigned flags) : bits_(flags) {}
  constexpr bool Contains(Flag f) const { return (bits_ & f) != 0; }
  constexpr bool Empty() const { return bits_ == 0; }
  constexpr unsigned Bits() const { return bits_; }
  constexpr bool operator==(const TShiftState& other) const { return bits_ == other.bits_; }

private:
  unsigned bits_ = 0;
};

#pragma GCC visibility pop
