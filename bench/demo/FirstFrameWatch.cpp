/*
 * Times another process's first visible frame from outside, by watching the X server through Xlib
 * and the DAMAGE extension. Open connects and subscribes to the creation of top-level windows, so
 * it has to run before the watched program is spawned. From then on the wait and count loops draw
 * events from one shared connection, attach a damage monitor to each window they see created, and
 * match windows to a process by their _NET_WM_PID property. The window found by WaitForFirstFrame
 * is what CountFrames and RequestClose are then given.
 */
#include "FirstFrameWatch.h"

#include "BenchProcess.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xdamage.h>

#include <poll.h>

#include <algorithm>
#include <cstdio>
#include <map>

namespace bench {

namespace {

// Windows vanish while they are being looked at (a program's short-lived helper windows, or a
// run that ended); such requests fail harmlessly.
int IgnoreXError(Display*, XErrorEvent*) { return 0; }

// In pixels; a window with either side shorter is not taken for the program's main one: 868x475
// passes, 200x40 does not.
constexpr int kMinimumSize = 64;

// XDestroyImage is a macro that frees the pixels along with the struct, so it needs this wrapper
// to serve as a deleter.
struct ImageDeleter {
  void operator()(XImage* image) const { XDestroyImage(image); }
};

} // namespace

struct FirstFrameWatch::Connection {
  Display* display = nullptr;
  Window root = 0;
  int damageEventBase = 0;
  Atom wmPid = 0, wmProtocols = 0, wmDeleteWindow = 0;
  std::map<Window, pid_t> owners; // windows seen, with their process once known (0: not yet)
  std::map<Window, Damage> damages;

  ~Connection() {
    if (display) XCloseDisplay(display);
  }

  // Asks the server until the property is there, then answers from the map. A result of 0 is not
  // final: a window can be created before its process id is set on it.
  pid_t OwnerOf(Window window) {
    pid_t& owner = owners[window];
    if (owner) return owner;
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    // Xlib hands format 32 properties back as an array of longs, even where long has 64 bits,
    // hence the cast to unsigned long below.
    if (XGetWindowProperty(display, window, wmPid, 0, 1, False, XA_CARDINAL, &type, &format, &count,
                           &after, &data) == Success &&
        data && format == 32 && count == 1)
      owner = static_cast<pid_t>(*reinterpret_cast<unsigned long*>(data));
    if (data) XFree(data);
    return owner;
  }

  // A new window: monitor its contents and its mapping.
  void Track(Window window) {
    owners.try_emplace(window, 0);
    damages[window] = XDamageCreate(display, window, XDamageReportNonEmpty);
    XSelectInput(display, window, StructureNotifyMask);
  }

  // The next event, waiting for it until the deadline; false when the time is up.
  bool Next(XEvent& event, std::int64_t deadlineNs) {
    // XPending also flushes the output buffer, so a Rearm still queued there reaches the server
    // before the wait begins.
    while (!XPending(display)) {
      const std::int64_t leftMs = (deadlineNs - MonotonicNs()) / 1'000'000;
      if (leftMs <= 0) return false;
      pollfd p{ConnectionNumber(display), POLLIN, 0};
      poll(&p, 1, static_cast<int>(std::min<std::int64_t>(leftMs, 100)));
    }
    XNextEvent(display, &event);
    return true;
  }

  // Clears the window's damage, so that the next change is reported again.
  void Rearm(Window window) {
    // The monitors report only the change from empty to non-empty damage; until it is subtracted,
    // further drawing raises no event.
    if (const auto d = damages.find(window); d != damages.end())
      XDamageSubtract(display, d->second, None, None);
  }

  // Stops at the first pixel that is not black. The mask drops the top byte, so an alpha value
  // alone does not count as colour. A failed image request gives false.
  bool HasColour(Window window, int width, int height) {
    std::unique_ptr<XImage, ImageDeleter> image(
        XGetImage(display, window, 0, 0, static_cast<unsigned>(width),
                  static_cast<unsigned>(height), AllPlanes, ZPixmap));
    if (!image) return false;
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x)
        if ((XGetPixel(image.get(), x, y) & 0xFFFFFFu) != 0) return true;
    return false;
  }
};

FirstFrameWatch::FirstFrameWatch(std::unique_ptr<Connection> connection)
    : x_(std::move(connection)) {}

FirstFrameWatch::~FirstFrameWatch() = default;

std::unique_ptr<FirstFrameWatch> FirstFrameWatch::Open() {
  auto x = std::make_unique<Connection>();
  x->display = XOpenDisplay(nullptr);
  if (!x->display) {
    std::printf("cannot open the X display (DISPLAY is \"%s\")\n",
                std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "");
    return nullptr;
  }
  int errorBase = 0;
  if (!XDamageQueryExtension(x->display, &x->damageEventBase, &errorBase)) {
    std::printf("the X server has no DAMAGE extension\n");
    return nullptr;
  }
  // The handler applies to the whole process, not just to this connection.
  XSetErrorHandler(IgnoreXError);
  x->root = DefaultRootWindow(x->display);
  x->wmPid = XInternAtom(x->display, "_NET_WM_PID", False);
  x->wmProtocols = XInternAtom(x->display, "WM_PROTOCOLS", False);
  x->wmDeleteWindow = XInternAtom(x->display, "WM_DELETE_WINDOW", False);
  XSelectInput(x->display, x->root, SubstructureNotifyMask);
  // Waits until the server has handled the subscription, so that a program started after Open
  // returns cannot create its window unnoticed.
  XSync(x->display, False);
  return std::unique_ptr<FirstFrameWatch>(new FirstFrameWatch(std::move(x)));
}

FirstFrame FirstFrameWatch::WaitForFirstFrame(pid_t pid, std::int64_t deadlineNs) {
  FirstFrame result;
  XEvent event;
  while (!result.seen && x_->Next(event, deadlineNs)) {
    // Taken before the round trips below, so that their cost stays out of the reported times.
    const std::int64_t now = MonotonicNs();
    if (event.type == CreateNotify) {
      x_->Track(event.xcreatewindow.window);
    } else if (event.type == DestroyNotify) {
      x_->owners.erase(event.xdestroywindow.window);
      x_->damages.erase(event.xdestroywindow.window); // freed by the server with the window
    } else if (event.type == MapNotify && event.xmap.window == event.xmap.event) {
      if (!result.mappedNs && x_->OwnerOf(event.xmap.window) == pid) result.mappedNs = now;
    } else if (event.type == x_->damageEventBase + XDamageNotify) {
      const auto& damage = reinterpret_cast<const XDamageNotifyEvent&>(event);
      const int width = damage.geometry.width, height = damage.geometry.height;
      if (width < kMinimumSize || height < kMinimumSize) continue;
      if (x_->OwnerOf(damage.drawable) != pid) continue;
      // Read ahead of the image check, since the program keeps running and its peak could grow
      // meanwhile.
      const double peakMiB = ProcessStatusMiB(pid, "VmHWM");
      if (!result.firstDamageNs) result.firstDamageNs = now;
      // Contents the server moved or exposed on a resize are black; a frame has some colour.
      if (!x_->HasColour(damage.drawable, width, height)) {
        x_->Rearm(damage.drawable);
        continue;
      }
      result.seen = true;
      result.firstFrameNs = now;
      result.vmHwmMiB = peakMiB;
      result.window = damage.drawable;
    }
  }
  return result;
}

int FirstFrameWatch::CountFrames(unsigned long window, std::int64_t untilNs) {
  // WaitForFirstFrame leaves the accepted frame's damage in place; without this, no later frame
  // would be reported.
  x_->Rearm(window);
  int frames = 0;
  XEvent event;
  while (x_->Next(event, untilNs)) {
    // This loop consumes creation events too, so it has to track new windows or a later wait would
    // miss them.
    if (event.type == CreateNotify) x_->Track(event.xcreatewindow.window);
    if (event.type != x_->damageEventBase + XDamageNotify) continue;
    if (reinterpret_cast<const XDamageNotifyEvent&>(event).drawable != window) continue;
    ++frames;
    x_->Rearm(window);
  }
  return frames;
}

void FirstFrameWatch::RequestClose(unsigned long window) {
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = x_->wmProtocols;
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(x_->wmDeleteWindow);
  event.xclient.data.l[1] = CurrentTime;
  XSendEvent(x_->display, window, False, NoEventMask, &event);
  // No event loop need follow to flush the request, so it is sent now.
  XFlush(x_->display);
}

} // namespace bench
