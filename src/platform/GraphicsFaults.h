// Failure injection for the rendering-context operations, so that tests can make each of them
// fail on purpose. Private to the build tree: no installed header names it.
#pragma once

struct TGraphicsFaults {
  bool ChoosePixelFormat = false;
  bool CreateContext = false;
  bool MakeCurrent = false;
};

// The faults in force; none unless a test sets them.
TGraphicsFaults& GraphicsFaults();
