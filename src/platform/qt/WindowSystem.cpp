#include "platform/qt/WindowSystem.h"

#include "platform/Forms.h"
#include "platform/core/ProcessSetup.h"
#include "platform/qt/NativeWindow.h"

#include <QAbstractNativeEventFilter>
#include <QByteArray>
#include <QGuiApplication>
#include <QScreen>
#include <QString>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace widokan {

namespace {

std::string Environment(const char* name) {
  const char* value = std::getenv(name);
  return value ? std::string(value) : std::string();
}

// The plugins the toolkit tries, in order: those named by QT_QPA_PLATFORM ("name:options;next"),
// or its default, Wayland and then X.
std::vector<std::string> CandidatePlatforms() {
  const std::string request = Environment("QT_QPA_PLATFORM");
  if (request.empty()) return {"wayland", "xcb"};
  std::vector<std::string> names;
  for (std::size_t start = 0; start <= request.size();) {
    const std::size_t end = std::min(request.find(';', start), request.size());
    const std::string entry = request.substr(start, end - start);
    names.push_back(entry.substr(0, entry.find(':')));
    start = end + 1;
  }
  return names;
}

bool IsWayland(const std::string& platform) { return platform.rfind("wayland", 0) == 0; }

// The Wayland display a client connects to: WAYLAND_DISPLAY, "wayland-0" when it is unset.
std::string WaylandDisplayName() {
  const std::string name = Environment("WAYLAND_DISPLAY");
  return name.empty() ? "wayland-0" : name;
}

// Why the X display cannot be opened; empty when it can.
std::string XDisplayProblem() {
  const std::string display = Environment("DISPLAY");
  if (display.empty()) return "cannot open a display: DISPLAY is not set";
  int screen = 0;
  xcb_connection_t* connection = xcb_connect(display.c_str(), &screen);
  const bool failed = xcb_connection_has_error(connection) != 0;
  xcb_disconnect(connection);
  return failed ? "cannot open display \"" + display + "\"" : std::string();
}

// Why no Wayland compositor answers at the display's socket; empty when one does.
std::string WaylandDisplayProblem() {
  if (!Environment("WAYLAND_SOCKET").empty()) return {}; // a connection handed over by the parent
  const std::string name = WaylandDisplayName();
  const std::string runtime = Environment("XDG_RUNTIME_DIR");
  const std::string path = name.front() == '/' ? name : runtime + "/" + name;
  const std::string failure = "cannot connect to the Wayland display \"" + name + "\"";
  if (name.front() != '/' && runtime.empty()) return failure + ": XDG_RUNTIME_DIR is not set";
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (path.size() >= sizeof(address.sun_path)) return failure + ": the socket's path is too long";
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return failure + ": " + std::strerror(errno);
  const bool connected =
      connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
  const int error = errno;
  close(fd);
  return connected ? std::string() : failure + ": " + std::strerror(error);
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
  LeaveAtOnce("the system refused the window system a thread: " + reason.toLower().toStdString() +
              " (too low a limit of processes, ulimit -u, or of memory)");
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
  if (message.startsWith(QLatin1String("The Wayland connection broke")) ||
      message.startsWith(QLatin1String("The Wayland connection experienced a fatal error")))
    LeaveForLostWaylandDisplay();
  if (type == QtFatalMsg) {
    // The toolkit cannot go on; end with its reason rather than by abort and a core.
    LeaveAtOnce(message.section(QLatin1Char('\n'), 0, 0).toStdString());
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

void EnsureDisplayReachable() {
  // The toolkit takes the first of its candidates that it can connect to. When none can be
  // reached, the reason given is Wayland's where a Wayland display was asked for, else X's.
  std::string firstProblem;
  for (const std::string& platform : CandidatePlatforms()) {
    const bool wayland = IsWayland(platform);
    if (!wayland && platform != "xcb") return; // a plugin that needs no display server
    const std::string problem = wayland ? WaylandDisplayProblem() : XDisplayProblem();
    if (problem.empty()) return;
    const bool waylandAskedFor =
        !Environment("WAYLAND_DISPLAY").empty() || !Environment("QT_QPA_PLATFORM").empty();
    if (firstProblem.empty() && (!wayland || waylandAskedFor)) firstProblem = problem;
  }
  LeaveWithStatus1(firstProblem);
}

void LeaveForLostWaylandDisplay() {
  const char* display = std::getenv("WAYLAND_DISPLAY");
  LeaveAtOnce(std::string("lost the connection to the Wayland display \"") +
              (display && *display ? display : "wayland-0") + "\"");
}

void InstallFailureHandlers() {
  if (!PreviousMessageHandler())
    PreviousMessageHandler() = qInstallMessageHandler(HandleToolkitMessage);
  InstallXlibIOErrorHandler();
}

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

namespace backend {

// The toolkit's platform plugin, e.g. "xcb", "wayland", "offscreen", "minimal".
std::string PlatformName() { return QGuiApplication::platformName().toStdString(); }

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

// Every plugin that cannot show windows cannot run the program, except "offscreen" on a reachable
// display, which renders invisibly as asked.
bool ProgramCanRun() {
  return WindowsCanBeShown() || (PlatformName() == "offscreen" && !Environment("DISPLAY").empty());
}

bool WindowsCanBeExposed() { return true; }

} // namespace backend

std::unique_ptr<QAbstractNativeEventFilter> WatchForDestroyedWindows() {
  return std::make_unique<DestroyedWindowFilter>();
}

} // namespace widokan
