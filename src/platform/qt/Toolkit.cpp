// The Qt back-end's application object, event loop, timers, desktop, message boxes and locale.
#include "platform/core/Backend.h"
#include "platform/qt/NativeWindow.h"
#include "platform/qt/WindowSystem.h"

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QEventLoop>
#include <QLocale>
#include <QMessageBox>
#include <QScreen>
#include <QTimer>

#include <cerrno>

namespace widokan {

namespace {

// The members' declaration order matters: the argument storage must exist before app_ is built
// from it, and the event filter goes before app_ does, since members are destroyed in reverse.
class QtSession final : public ToolkitSession {
public:
  QtSession() : app_(argc_, argv_), destroyedWindows_(WatchForDestroyedWindows()) {
    QCoreApplication::setApplicationName(QString::fromLocal8Bit(program_invocation_short_name));
    // Closing the last window must not end the loop behind the form's own close sequence.
    QGuiApplication::setQuitOnLastWindowClosed(false);
    app_.installNativeEventFilter(destroyedWindows_.get());
  }

private:
  // QApplication keeps a reference to this count and uses the argument array for its whole life,
  // so both are members rather than constructor locals.
  int argc_ = 1;
  std::string name_ = program_invocation_short_name; // the toolkit's argv[0]: the window class
  // Points into name_'s own buffer, so name_ must not be reassigned while app_ lives.
  char* argv_[2] = {name_.data(), nullptr};
  QApplication app_;
  std::unique_ptr<QAbstractNativeEventFilter> destroyedWindows_;
};

class QtLoopTimer final : public LoopTimer {
public:
  explicit QtLoopTimer(std::function<void()> tick) {
    timer_.setTimerType(Qt::PreciseTimer);
    // No receiver object is given, so the connection and the stored callback last as long as
    // timer_.
    QObject::connect(&timer_, &QTimer::timeout, std::move(tick));
  }
  void Start(int milliseconds) override { timer_.start(milliseconds); }
  void Stop() override { timer_.stop(); }
  bool Active() const override { return timer_.isActive(); }

private:
  QTimer timer_;
};

QMessageBox::Icon BoxIconOf(TDialogIcon icon) {
  switch (icon) {
  case TDialogIcon::Information: return QMessageBox::Information;
  case TDialogIcon::Warning: return QMessageBox::Warning;
  case TDialogIcon::Error: return QMessageBox::Critical;
  case TDialogIcon::NoIcon: break;
  }
  return QMessageBox::NoIcon;
}

} // namespace

namespace backend {

// The reachability check ends the process on failure, so the handlers are installed only once a
// display can be used.
void PrepareDisplay() {
  EnsureDisplayReachable();
  InstallFailureHandlers();
}

std::unique_ptr<ToolkitSession> StartSession() { return std::make_unique<QtSession>(); }

bool SessionStarted() { return QCoreApplication::instance() != nullptr; }

void RunEventLoop() { QCoreApplication::exec(); }

// Also ends nested loops on this thread, such as the one in ProcessEventsFor; without a running
// loop it does nothing.
void ExitEventLoop(int exitCode) { QCoreApplication::exit(exitCode); }

void ProcessEvents() { QCoreApplication::processEvents(QEventLoop::AllEvents); }

// Waits out the whole time even when no events are pending, and handlers run meanwhile, so callers
// must expect re-entry.
void ProcessEventsFor(int milliseconds) {
  QEventLoop loop;
  QTimer timer;
  timer.setSingleShot(true);
  timer.setTimerType(Qt::PreciseTimer);
  QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
  timer.start(milliseconds);
  loop.exec();
}

std::unique_ptr<FormWindow> CreateFormWindow(TForm& form) {
  return std::make_unique<NativeWindow>(form);
}

std::unique_ptr<LoopTimer> CreateTimer(std::function<void()> tick) {
  return std::make_unique<QtLoopTimer>(std::move(tick));
}

// Spans the whole virtual desktop: two 1920-pixel-wide screens side by side give 3840. Without a
// screen it is 0.
int DesktopWidth() {
  const QScreen* screen = QGuiApplication::primaryScreen();
  return screen ? screen->virtualSize().width() : 0;
}

int DesktopHeight() {
  const QScreen* screen = QGuiApplication::primaryScreen();
  return screen ? screen->virtualSize().height() : 0;
}

void ShowModalBox(const TDialogRequest& request, FormWindow* owner) {
  QMessageBox box(BoxIconOf(request.Icon), QString::fromStdString(request.Title),
                  QString::fromStdString(request.Text), QMessageBox::Ok);
  // Otherwise text that looks like markup would be rendered as rich text.
  box.setTextFormat(Qt::PlainText);
  if (owner) {
    // Forces the native window into being; until then windowHandle() may be null.
    box.winId();
    box.windowHandle()->setTransientParent(&NativeWindowOf(*owner));
  }
  box.exec(); // a nested event loop: timers and paints go on behind the box
}

std::string DecimalSeparator() { return QLocale::system().decimalPoint().toStdString(); }

} // namespace backend

} // namespace widokan
