// The device context of a form's window: what the pixel-format and font operations keep for it.
// Private to the platform layer.
#pragma once

#include "Types.h"

namespace widokan {

struct DeviceContext {
  NativeWindow* window = nullptr;
  bool formatChosen = false;
  bool formatSet = false;
  int requestedAlphaBits = 0;   // of the chosen pixel format
  HFONT selectedFont = nullptr; // the font that font conversions use
};

// Device pixels per logical pixel of the context's window (2 on a screen scaled to 200 %).
double DevicePixelRatioOf(const DeviceContext* dc);

} // namespace widokan
