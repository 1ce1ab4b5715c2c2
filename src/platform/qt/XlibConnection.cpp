/*
 * Routes Xlib's fatal I/O error, once the handler is installed, to LeaveAtOnce with a message
 * naming the display.
 */
#include "platform/qt/WindowSystem.h"

#include "platform/core/ProcessSetup.h"

#include <X11/Xlib.h>

#include <cstdio>
#include <cstdlib>

namespace widokan {

namespace {

int HandleIOError(Display* /*display*/) { LeaveForLostDisplay(); }

} // namespace

void LeaveForLostDisplay() {
  // Null when DISPLAY is unset; the message then shows empty quotes.
  const char* display = std::getenv("DISPLAY");
  LeaveAtOnce(std::string("lost the connection to display \"") + (display ? display : "") + "\"");
}

void InstallXlibIOErrorHandler() { XSetIOErrorHandler(HandleIOError); }

} // namespace widokan
