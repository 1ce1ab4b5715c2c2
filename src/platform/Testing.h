// What tests, benchmarks and fuzzers need of the platform beyond its public interface. Not
// installed.
#pragma once

#include "Forms.h"

// Runs the event loop until the form's window is exposed with a size (its frames can then be
// presented and read back), or the time runs out; returns whether it was exposed.
bool WaitUntilExposed(TForm& form, int timeoutMilliseconds = 10000);

// After each buffer swap, draws the frame just presented back into the buffer that the next frame
// is drawn into, so that a test can read a finished frame back with glReadPixels on every window
// system: the contents of a buffer after a swap are otherwise undefined.
void KeepFramesAcrossSwaps(bool keep);
