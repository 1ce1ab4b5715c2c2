// Failure injection for the rendering-context operations, so that tests can make each of them
// fail on purpose. The switches exist only in the test-support library (built with
// WIDOKAN_TEST_SEAMS); in the installed library every operation reads a constant "no fault".
#pragma once

namespace widokan {

struct TGraphicsFaults {
  bool ChoosePixelFormat = false;
  bool CreateContext = false;
  bool MakeCurrent = false;
};

#ifdef WIDOKAN_TEST_SEAMS
// The faults in force; none unless a test sets them.
TGraphicsFaults& GraphicsFaults();
// Whether each swap draws the presented frame back for tests to read (KeepFramesAcrossSwaps).
bool FramesKeptAcrossSwaps();
#else
inline constexpr TGraphicsFaults NoGraphicsFaults{};
constexpr const TGraphicsFaults& GraphicsFaults() { return NoGraphicsFaults; }
constexpr bool FramesKeptAcrossSwaps() { return false; }
#endif

} // namespace widokan
