/*
 * Alternates event processing with short sleeps until the form has a drawable size.
 */
#include "Testing.h"

#include <chrono>
#include <thread>

bool WaitUntilExposed(TForm& form, int timeoutMilliseconds) {
  const auto deadline =
      std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMilliseconds);
  while (true) {
    Application->ProcessMessages();
    if (form.Exposed() && form.ClientWidth() > 0) return true;
    // Checked after the events, so a zero timeout still gets one pass.
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}
