// Sees from outside when a program presents its first frame on the X display, without any help
// from the program: every window created on the display gets a damage monitor (X DAMAGE
// extension) as soon as it exists. A GL window has no background for the server to paint; its
// contents change when the driver presents a frame, and when a resize moves the (still black)
// contents. The first damage after which a window of the watched process holds a pixel that is
// not black is its first presented frame: the watched frames must not be all black.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <memory>
#include <string>

namespace bench {

struct FirstFrame {
  bool seen = false;
  std::int64_t mappedNs = 0;      // CLOCK_MONOTONIC when the window was mapped
  std::int64_t firstDamageNs = 0; // when its contents first changed (a resize moves them too)
  std::int64_t firstFrameNs = 0;  // when its contents first changed to something not all black
  double vmHwmMiB = -1;           // the process's peak resident memory at that moment
  unsigned long window = 0;
};

class FirstFrameWatch {
public:
  // Opens the display of $DISPLAY; null (with the reason printed) without one or without DAMAGE.
  static std::unique_ptr<FirstFrameWatch> Open();
  ~FirstFrameWatch();
  FirstFrameWatch(const FirstFrameWatch&) = delete;
  FirstFrameWatch& operator=(const FirstFrameWatch&) = delete;

  // Waits until a window of `pid` at least 64 x 64 pixels shows a frame, or until the deadline.
  // Start the process only after the watch is open: windows created before are not seen.
  FirstFrame WaitForFirstFrame(pid_t pid, std::int64_t deadlineNs);
  // Counts the frames presented on a window (its damage reports) until the given time.
  int CountFrames(unsigned long window, std::int64_t untilNs);
  // Asks the window to close as a window manager does (WM_DELETE_WINDOW).
  void RequestClose(unsigned long window);

private:
  struct Connection;
  explicit FirstFrameWatch(std::unique_ptr<Connection> connection);
  std::unique_ptr<Connection> x_;
};

} // namespace bench
