// The anchor the demo is measured against: a bare Qt 6 OpenGL window with no framework around it.
// A QWindow with a compatibility-profile, double-buffered context as the demo asks for, at the
// demo's client size, cleared and swapped once when it is first exposed; with --spin, cleared and
// swapped every 10 ms from then on. It exits when its window is closed (or after 60 s). It prints
// "probe first_frame <CLOCK_MONOTONIC ns>" once its first swap has returned, so that a watcher
// from outside can be checked against it.
#include <QGuiApplication>
#include <QOpenGLContext>
#include <QSurfaceFormat>
#include <QTimer>
#include <QWindow>

#include <GL/gl.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace {

constexpr int kClientWidth = 868, kClientHeight = 475; // the demo's client area
constexpr int kSpinIntervalMs = 10;

QSurfaceFormat DemoLikeFormat() {
  QSurfaceFormat format;
  format.setRenderableType(QSurfaceFormat::OpenGL);
  format.setProfile(QSurfaceFormat::CompatibilityProfile);
  format.setRedBufferSize(8);
  format.setGreenBufferSize(8);
  format.setBlueBufferSize(8);
  format.setDepthBufferSize(16);
  format.setSwapBehavior(QSurfaceFormat::DoubleBuffer);
  format.setSwapInterval(0);
  return format;
}

class BareGlWindow : public QWindow {
public:
  explicit BareGlWindow(bool spin) : spin_(spin) {
    setSurfaceType(QSurface::OpenGLSurface);
    setFormat(DemoLikeFormat());
    setTitle("bare Qt OpenGL window");
    resize(kClientWidth, kClientHeight);
    context_.setFormat(requestedFormat());
    timer_.setInterval(kSpinIntervalMs);
    QObject::connect(&timer_, &QTimer::timeout, [this] { Frame(); });
  }

  // The native window and the context, made before the window is shown, as the demo does.
  bool Prepare() {
    create();
    return context_.create() && context_.makeCurrent(this);
  }

protected:
  void exposeEvent(QExposeEvent*) override {
    if (!isExposed() || presented_) return;
    presented_ = true;
    Frame();
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    std::printf("probe first_frame %lld\n",
                static_cast<long long>(now.tv_sec) * 1'000'000'000LL + now.tv_nsec);
    std::fflush(stdout);
    if (spin_) timer_.start();
  }

private:
  void Frame() {
    if (!isExposed() || !context_.makeCurrent(this)) return;
    glClearColor(0.25f, 0.5f, 0.75f, 0.0f); // not black, so that a watcher can see the frame
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    context_.swapBuffers(this);
  }

  QOpenGLContext context_;
  QTimer timer_;
  bool spin_;
  bool presented_ = false;
};

} // namespace

int main(int argc, char** argv) {
  // Qt's xcb plugin aborts without a display; say why and fail instead.
  const char* platform = std::getenv("QT_QPA_PLATFORM");
  const char* display = std::getenv("DISPLAY");
  if ((!platform || std::strcmp(platform, "xcb") == 0) && (!display || !*display)) {
    std::fprintf(stderr, "bare GL window: no X display (DISPLAY is not set)\n");
    return 1;
  }
  const bool spin = argc > 1 && std::strcmp(argv[1], "--spin") == 0;
  QGuiApplication app(argc, argv);
  BareGlWindow window(spin);
  if (!window.Prepare()) {
    std::fprintf(stderr, "bare GL window: no OpenGL context\n");
    return 1;
  }
  window.show();
  // A minute at most. A timer of our own: clang-analyzer takes the slot object that
  // QTimer::singleShot hands to Qt for a leak.
  QTimer limit;
  limit.setSingleShot(true);
  QObject::connect(&limit, &QTimer::timeout, &app, &QCoreApplication::quit);
  limit.start(60000);
  return app.exec();
}
