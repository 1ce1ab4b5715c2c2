// The device context of a form's window: what the pixel-format and font operations keep for it.
// Private to the platform layer.
#pragma once

#include "platform/Types.h"

#include <cmath>

namespace widokan {

// A pixel format as ChoosePixelFormat makes it from a descriptor.
struct PixelFormat {
  int channelBits = 8; // red, green and blue each
  int alphaBits = 0;
  int depthBits = 0;
  int stencilBits = 0;
  bool doubleBuffered = true;
};

struct DeviceContext {
  FormWindow* window = nullptr;
  PixelFormat chosenFormat; // by ChoosePixelFormat, given to the window by SetPixelFormat
  bool formatChosen = false;
  bool formatSet = false;
  HFONT selectedFont = nullptr; // the font that font conversions use
};

// A length in logical pixels as whole device pixels, at the given device pixel ratio.
inline int ToDevicePixels(double logical, double ratio) {
  return static_cast<int>(std::lround(logical * ratio));
}

// Device pixels per logical pixel of the context's window (2 on a screen scaled to 200 %).
double DevicePixelRatioOf(const DeviceContext* dc);

} // namespace widokan
