// What tests, benchmarks and fuzzers need of the platform beyond its public interface: the
// test-support library (widokan_testing), which is never installed. It holds the library's code
// with the test seams compiled in (GraphicsFaults.h, FontRequests.h) and the helpers below.
#pragma once

#include "platform/Fonts.h"
#include "platform/Forms.h"

#include <string>

namespace widokan {

// The back-end's platform name: "xcb", "wayland", "null" ...
std::string PlatformName();

// Runs the event loop until the form's window is exposed with a size (its frames can then be
// presented and read back), or the time runs out; returns whether it was exposed. Where windows
// are never exposed (the null back-end), returns false at once.
bool WaitUntilExposed(TForm& form, int timeoutMilliseconds = 10000);

// What a font object stands for.
struct TFontDescription {
  bool loaded = false; // a face backs the font
  std::string family, style, file;
  int unitsPerEm = 0;
  int cellUnits = 0;   // ascent plus descent with internal leading, in design units
  int pixelsPerEm = 0; // the size at which bitmap glyphs are rendered
};
TFontDescription DescribeFont(HFONT font);

// After each buffer swap, draws the frame just presented back into the buffer that the next frame
// is drawn into, so that a test can read a finished frame back with glReadPixels on every window
// system: the contents of a buffer after a swap are otherwise undefined.
void KeepFramesAcrossSwaps(bool keep);

} // namespace widokan
