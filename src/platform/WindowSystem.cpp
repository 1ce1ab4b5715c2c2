/*
 * Ends the program with one line and status 1 when the display fails, and spots native windows
 * that vanish. EnsureDisplayReachable tries the X server over a connection of its own before the
 * toolkit starts. InstallFailureHandlers puts HandleToolkitMessage in front of the earlier message
 * handler, which still gets whatever does not end the process. The filter from
 * WatchForDestroyedWindows matches X destroy events to windows by their id.
 */
#include "WindowSystem.h"

#include "Forms.h"
#include "NativeWindow.h"

#include <QAbstractNativeEventFilter>
#include <QByteArray>
#include <QGuiApplication>
#include <QString>

#include <xcb/xcb.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace widokan {

namespace {

// Unset and empty variables read alike, so callers need only test for empty.
std::string Environment(const char* name) {
  const char* value = std::getenv(name);
  return value ? std::string(value) : std::string();
}

// The first plugin named by QT_QPA_PLATFORM ("name:options;fallback"), empty when none is.
std::string RequestedPlatform() {
  const std::string request = Environment("QT_QPA_PLATFORM");
  // "wayland;xcb" gives "wayland"; without a separator, find_first_of returns npos and the whole
  // text is kept.
  return request.substr(0, request.find_first_of(";:"));
}

[[noreturn]] void LeaveWithStatus1(const std::string& reason) {
  ReportEnvironmentFailure(reason);
  std::exit(1);
}

QtMessageHandler& PreviousMessageHandler() {
  static QtMessageHandler previous = nullptr;
  return previous;
}

void HandleToolkitMessage(QtMsgType type, const QMessageLogContext& context,
                          const QString& message) {
  // Tested before the type, so a lost connection is reported as such whatever severity the message
  // has.
  if (message.startsWith(QLatin1String("The X11 connection broke"))) LeaveForLostDisplay();
  if (type == QtFatalMsg) {
    // The toolkit cannot go on; end with its reason rather than by abort and a core.
    ReportEnvironmentFailure(message.section(QLatin1Char('\n'), 0, 0).toStdString());
    // _Exit runs no destructors or exit handlers and may leave streams unflushed, so buffered
    // output is written first.
    std::fflush(nullptr);
    std::_Exit(1);
  }
  if (QtMessageHandler previous = PreviousMessageHandler()) previous(type, context, message);
}

class DestroyedWindowFilter : public QAbstractNativeEventFilter {
public:
  bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* /*result*/) override {
    if (eventType != "xcb_generic_event_t") return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    // The top bit marks events sent by a client through SendEvent; masking it lets both kinds
    // match.
    if ((event->response_type & 0x7F) != XCB_DESTROY_NOTIFY) return false;
    const auto* destroyed = static_cast<const xcb_destroy_notify_event_t*>(message);
    for (QWindow* window : QGuiApplication::allWindows()) {
      auto* native = dynamic_cast<NativeWindow*>(window);
      // A window the toolkit destroyed itself has no handle any more, or a new one.
      if (native && native->handle() && native->winId() == destroyed->window)
        native->OnDestroyedByWindowSystem();
    }
    return false; // the toolkit sees the event as well
  }
};

} // namespace

void ReportEnvironmentFailure(const std::string& reason) { ReportDiagnostic(reason); }

void EnsureDisplayReachable() {
  const std::string platform = RequestedPlatform();
  // With no plugin named, the toolkit picks X unless a Wayland display is offered.
  const bool usesX =
      platform == "xcb" || (platform.empty() && Environment("WAYLAND_DISPLAY").empty());
  if (!usesX) return;
  const std::string display = Environment("DISPLAY");
  if (display.empty()) LeaveWithStatus1("cannot open a display: DISPLAY is not set");
  int screen = 0;
  xcb_connection_t* connection = xcb_connect(display.c_str(), &screen);
  // xcb_connect returns an object even on failure, so the error is read from it, and it is
  // disconnected either way.
  const bool failed = xcb_connection_has_error(connection) != 0;
  xcb_disconnect(connection);
  if (failed) LeaveWithStatus1("cannot open display \"" + display + "\"");
}

void InstallFailureHandlers() {
  // A second installation would return HandleToolkitMessage as its own predecessor, and passing a
  // message on would then recurse without end.
  if (!PreviousMessageHandler())
    PreviousMessageHandler() = qInstallMessageHandler(HandleToolkitMessage);
  InstallXlibIOErrorHandler();
}

std::string PlatformName() { return QGuiApplication::platformName().toStdString(); }

bool WindowsCanBeShown() {
  const std::string name = PlatformName();
  return name != "minimal" && name != "minimalegl" && name != "offscreen";
}

bool ProgramCanRun() {
  return WindowsCanBeShown() || (PlatformName() == "offscreen" && !Environment("DISPLAY").empty());
}

std::unique_ptr<QAbstractNativeEventFilter> WatchForDestroyedWindows() {
  return std::make_unique<DestroyedWindowFilter>();
}

} // namespace widokan
