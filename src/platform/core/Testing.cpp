/*
 * Lets tests wait for windows, look inside fonts, inject graphics faults and record font requests.
 * The switches and the current log are function-local statics, shared by the whole process; tests
 * change them and the platform's operations read them.
 */
#include "platform/core/Testing.h"

#include "platform/core/Backend.h"
#include "platform/core/GraphicsFaults.h"
#include "platform/text/FontFace.h"
#include "platform/text/FontRequests.h"

#include <chrono>
#include <thread>
#include <utility>

namespace widokan {

std::string PlatformName() { return backend::PlatformName(); }

bool WaitUntilExposed(TForm& form, int timeoutMilliseconds) {
  if (!backend::WindowsCanBeExposed()) return false;
  const auto deadline =
      std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMilliseconds);
  // Events are processed and the form checked before the deadline is, so even a timeout of 0 gets
  // one try.
  while (true) {
    Application->ProcessMessages();
    if (form.Exposed() && form.ClientWidth() > 0) return true;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}

TFontDescription DescribeFont(HFONT font) {
  TFontDescription description;
  // Without a face the defaults stand, loaded false among them.
  if (!font || !font->face) return description;
  description.loaded = true;
  description.family = font->family;
  description.style = font->style;
  description.file = font->file;
  description.unitsPerEm = font->face->units_per_EM;
  description.cellUnits = font->cellUnits;
  description.pixelsPerEm = font->pixelsPerEm;
  return description;
}

TGraphicsFaults& GraphicsFaults() {
  static TGraphicsFaults faults;
  return faults;
}

namespace {

bool& KeptFrames() {
  static bool keep = false;
  return keep;
}

} // namespace

bool FramesKeptAcrossSwaps() { return KeptFrames(); }
void KeepFramesAcrossSwaps(bool keep) { KeptFrames() = keep; }

namespace {

// The log that records requests; none unless a test keeps one.
TFontRequestLog*& ActiveRequestLog() {
  static TFontRequestLog* log = nullptr;
  return log;
}

} // namespace

// Logs nest: the newest one records, and its destructor puts the outer one back, so they must end
// in reverse order of creation.
TFontRequestLog::TFontRequestLog() : outer_(std::exchange(ActiveRequestLog(), this)) {}
TFontRequestLog::~TFontRequestLog() { ActiveRequestLog() = outer_; }

void RecordFontRequest(const LOGFONTA& request) {
  if (TFontRequestLog* log = ActiveRequestLog()) log->requests_.push_back(request);
}

} // namespace widokan
