// How the program meets the window system outside the happy path: a display that cannot be
// opened, a platform plugin that cannot show windows, and windows destroyed behind the program's
// back. Private to the platform layer.
#pragma once

#include <memory>
#include <string>

class QAbstractNativeEventFilter;

namespace widokan {

// Before the toolkit starts: when no display server the toolkit would use (a Wayland compositor,
// an X server) can be reached, reports which one and ends the program with status 1. The toolkit
// would abort with a core, or with a misleading reason, instead.
void EnsureDisplayReachable();

// Turns the toolkit's fatal errors into a message and status 1 instead of an abort, and a lost
// display connection into one line and status 1 instead of the toolkit's and Xlib's exits.
void InstallFailureHandlers();

// Watches the window system's events for native windows destroyed by another client and hands
// each one to its NativeWindow. Installed on the toolkit's application object while it lives.
std::unique_ptr<QAbstractNativeEventFilter> WatchForDestroyedWindows();

// The display went away under the program (its server ended, or another client cut the
// connection): one line says so, and the process ends at once with status 1.
[[noreturn]] void LeaveForLostDisplay();
// The same for the connection to the Wayland compositor.
[[noreturn]] void LeaveForLostWaylandDisplay();
// Xlib's handler for a broken connection (GLX talks to the server through Xlib) leaves as above,
// instead of Xlib's own report and exit. In a file of its own: Xlib's names clash with the form
// library's.
void InstallXlibIOErrorHandler();

} // namespace widokan
