#include "WindowSystem.h"

#include "NativeWindow.h"

#include <QAbstractNativeEventFilter>
#include <QByteArray>
#include <QGuiApplication>
#include <QScreen>
#include <QString>

#include <xcb/xcb.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace {

std::string Environment(const char* name) {
  const char* value = std::getenv(name);
  return value ? std::string(value) : std::string();
}

// The first plugin named by QT_QPA_PLATFORM ("name:options;fallback"), empty when none is.
std::string RequestedPlatform() {
  const std::string request = Environment("QT_QPA_PLATFORM");
  return request.substr(0, request.find_first_of(";:"));
}

[[noreturn]] void LeaveWithStatus1(const std::string& reason) {
  ReportEnvironmentFailure(reason);
  std::exit(1);
}

// The toolkit cannot do without a thread it asks for: without its X event reader no event
// arrives, and a caller of its message bus waits for ever for a thread that never ran.
[[noreturn]] void LeaveForRefusedThread(const QString& message) {
  // "QThread::start: Thread creation error (<the system's reason>)"
  const qsizetype open = message.indexOf(QLatin1Char('('));
  const QString reason = open < 0 ? QStringLiteral("refused")
                                  : message.mid(open + 1).chopped(message.endsWith(')') ? 1 : 0);
  ReportEnvironmentFailure(
      "the system refused the window system a thread: " + reason.toLower().toStdString() +
      " (too low a limit of processes, ulimit -u, or of memory)");
  std::fflush(nullptr);
  std::_Exit(1); // from whichever thread asked: nothing of the toolkit may run on
}

QtMessageHandler& PreviousMessageHandler() {
  static QtMessageHandler previous = nullptr;
  return previous;
}

void HandleToolkitMessage(QtMsgType type, const QMessageLogContext& context,
                          const QString& message) {
  if (message.startsWith(QLatin1String("The X11 connection broke"))) LeaveForLostDisplay();
  if (message.startsWith(QLatin1String("QThread::start: Thread creation error")))
    LeaveForRefusedThread(message);
  if (type == QtFatalMsg) {
    // The toolkit cannot go on; end with its reason rather than by abort and a core.
    ReportEnvironmentFailure(message.section(QLatin1Char('\n'), 0, 0).toStdString());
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

void ReportEnvironmentFailure(const std::string& reason) {
  std::fprintf(stderr, "%s: %s\n", program_invocation_short_name, reason.c_str());
}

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
  const bool failed = xcb_connection_has_error(connection) != 0;
  xcb_disconnect(connection);
  if (failed) LeaveWithStatus1("cannot open display \"" + display + "\"");
}

void InstallFailureHandlers() {
  if (!PreviousMessageHandler())
    PreviousMessageHandler() = qInstallMessageHandler(HandleToolkitMessage);
  InstallXlibIOErrorHandler();
}

std::string PlatformName() { return QGuiApplication::platformName().toStdString(); }

namespace {

// The plugins that put the program's windows on a screen. Any other shows its boxes to nobody:
// minimal and offscreen draw into memory, vkkhrdisplay shows Vulkan surfaces only, and a plugin
// this list does not know yet is taken to show nothing rather than to wait behind a lost box.
bool PluginShowsWindows(const std::string& name) {
  for (const char* plugin : {"xcb", "eglfs", "linuxfb", "vnc", "directfb"})
    if (name == plugin) return true;
  return name.starts_with("wayland");
}

// The toolkit paints its boxes in 16, 24 or 32-bit pixels only: on a screen of fewer bits per
// pixel (an X server started with depth 8) a box would show nothing and wait for ever.
constexpr int kLeastPaintableDepth = 15;

bool ScreenCanBePainted() {
  const QScreen* screen = QGuiApplication::primaryScreen();
  return screen && screen->depth() >= kLeastPaintableDepth;
}

} // namespace

bool WindowsCanBeShown() {
  return QGuiApplication::instance() && PluginShowsWindows(PlatformName()) && ScreenCanBePainted();
}

std::string WhyWindowsCannotBeShown() {
  const std::string name = PlatformName();
  if (PluginShowsWindows(name) && !ScreenCanBePainted()) {
    const QScreen* screen = QGuiApplication::primaryScreen();
    return "the screen has " + std::to_string(screen ? screen->depth() : 0) +
           " bits per pixel, too few to show windows; run the program on a screen of " +
           std::to_string(kLeastPaintableDepth + 1) + " or more";
  }
  return "the window system \"" + name +
         "\" cannot show windows; run the program on an X11 or Wayland display";
}

bool ProgramCanRun() {
  return WindowsCanBeShown() || (PlatformName() == "offscreen" && !Environment("DISPLAY").empty());
}

std::unique_ptr<QAbstractNativeEventFilter> WatchForDestroyedWindows() {
  return std::make_unique<DestroyedWindowFilter>();
}
