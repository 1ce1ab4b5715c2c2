// How the program meets the window system outside the happy path: a display that cannot be
// opened, a platform plugin that cannot show windows, and windows destroyed behind the program's
// back. Private to the platform layer.
#pragma once

#include <memory>
#include <string>

class QAbstractNativeEventFilter;

namespace widokan {

// Writes "<program>: <reason>" to standard error.
void ReportEnvironmentFailure(const std::string& reason);

// Before the toolkit starts: when no display server the toolkit would use (a Wayland compositor,
// an X server) can be reached, reports which one and ends the program with status 1. The toolkit
// would abort with a core, or with a misleading reason, instead.
void EnsureDisplayReachable();

// Turns the toolkit's fatal errors into a message and status 1 instead of an abort, and a lost
// display connection into one line and status 1 instead of the toolkit's and Xlib's exits.
void InstallFailureHandlers();

// The toolkit's platform plugin, e.g. "xcb", "wayland", "offscreen", "minimal".
std::string PlatformName();
// False where no window of the program can be seen: on plugins that never put one on a screen,
// and on screens the toolkit cannot paint. Modal boxes would wait unseen there.
bool WindowsCanBeShown();
// Why WindowsCanBeShown is false, for the line on standard error.
std::string WhyWindowsCannotBeShown();
// False when the program could neither show nor draw anything: every plugin that cannot show
// windows, except "offscreen" on a reachable display, which renders invisibly as asked.
bool ProgramCanRun();

// Watches the window system's events for native windows destroyed by another client and hands
// each one to its NativeWindow. Installed on the toolkit's application object while it lives.
std::unique_ptr<QAbstractNativeEventFilter> WatchForDestroyedWindows();

// The display went away under the program (its server ended, or another client cut the
// connection): one line says so, and the process ends at once with status 1.
[[noreturn]] void LeaveForLostDisplay();
// The same for the connection to the Wayland compositor.
[[noreturn]] void LeaveForLostWaylandDisplay();
// Reports the reason, flushes the streams and ends the process with status 1 at once, without
// running destructors. Only the first thread to call it reports; any other waits for the end.
[[noreturn]] void LeaveAtOnce(const std::string& reason);
// Xlib's handler for a broken connection (GLX talks to the server through Xlib) leaves as above,
// instead of Xlib's own report and exit. In a file of its own: Xlib's names clash with the form
// library's.
void InstallXlibIOErrorHandler();

} // namespace widokan
