// Keyboard and mouse input of the toolkit as the values that window messages carry: virtual-key
// codes, shift states, button flags and message codes. Private to the platform layer.
#pragma once

#include "platform/Types.h"

#include <QEvent>
#include <QtGlobal>

class QKeyEvent;

namespace widokan {

// The virtual key of an X11 key event, from its keysym; by its keycode for the main-row digits
// and the extra key of ISO keyboards, whose keysyms other keys bear as well. Keycode 0: unknown,
// by keysym alone. Never 0.
WORD VirtualKeyOfX11Key(quint32 keysym, quint32 keycode);

// The virtual key of a toolkit key code, for platforms that give no keysym. Never 0.
WORD VirtualKeyOfQtKey(int key, Qt::KeyboardModifiers modifiers);

// The virtual key of a key event, by keysym where the platform gives one. Never 0.
WORD VirtualKeyOf(const QKeyEvent& event);

// Shift, Alt and Ctrl of the toolkit's modifiers; AltGr gives Ctrl and Alt.
TShiftState ShiftStateOf(Qt::KeyboardModifiers modifiers);

// The MK_ flags of mouse messages: the buttons held and Shift and Ctrl (AltGr holds Ctrl).
WPARAM MouseFlagsOf(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers);

// The message of a mouse event of the given kind for the button it concerns; 0 for a kind that
// has none.
UINT MouseMessageOf(QEvent::Type type, Qt::MouseButton button);

} // namespace widokan
