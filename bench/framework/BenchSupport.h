// Benchmark support: everything of BenchProcess.h, and showing a form on the display.
#pragma once

#include "BenchProcess.h"
#include "platform/Forms.h"

namespace bench {

// Sets the client size, shows the form and waits (at most 10 s) until its window is exposed.
bool ShowAndWait(TForm& form, int clientWidth, int clientHeight);
// Runs the event loop for the given time.
void PumpEvents(int milliseconds);

} // namespace bench
