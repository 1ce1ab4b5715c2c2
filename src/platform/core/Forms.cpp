/*
 * Runs a form-based program on the toolkit, from start-up through the event loop to the
 * destruction of its forms. Initialize starts the toolkit session, AdoptForm takes ownership of
 * forms, Run shows the main one and stays in the loop, and Shutdown ends the session. A form
 * stores its caption, bounds and icon and makes its window when Handle first asks for it. Timer
 * ticks and dispatched messages run through Guarded, which reports an exception to the user.
 */
#include "platform/Forms.h"

#include "platform/core/Backend.h"
#include "platform/core/ProcessSetup.h"
#include "platform/text/FontConfiguration.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <thread>

using namespace widokan;

// ---------------------------------------------------------------------------------------------
// Components

TComponent::TComponent(TComponent* owner) : owner_(owner) {
  if (owner_) owner_->owned_.push_back(this);
}

TComponent::~TComponent() {
  // An owned component unregisters itself from this list in its own destructor.
  while (!owned_.empty())
    delete owned_.back();
  // The owner's list must drop this entry, or the owner would later delete the component a second
  // time; the owner's own loop above also ends only because of it.
  if (owner_) std::erase(owner_->owned_, this);
}

// ---------------------------------------------------------------------------------------------
// Timer

struct TTimer::Impl {
  std::unique_ptr<LoopTimer> timer;
  bool enabled = true;
  UINT interval = 1000;
};

TTimer::TTimer(TComponent* owner) : TComponent(owner), impl_(std::make_unique<Impl>()) {
  impl_->timer = backend::CreateTimer([this] {
    if (OnTimer) Application->Guarded([this] { OnTimer(this); });
  });
  SetEnabled(true);
}

TTimer::~TTimer() = default;

bool TTimer::Enabled() const { return impl_->enabled; }

void TTimer::SetEnabled(bool enabled) {
  impl_->enabled = enabled;
  // An interval of 0 stops the ticks but leaves Enabled true, so a later non-zero interval starts
  // them again.
  if (enabled && impl_->interval > 0) {
    if (!impl_->timer->Active()) impl_->timer->Start(static_cast<int>(impl_->interval));
  } else {
    impl_->timer->Stop();
  }
}

UINT TTimer::Interval() const { return impl_->interval; }

void TTimer::SetInterval(UINT milliseconds) {
  if (milliseconds == impl_->interval) return;
  // Start takes an int: 3000000000 is stored as 2147483647, where an unchecked cast would come out
  // negative.
  impl_->interval = std::min<UINT>(milliseconds, 0x7FFFFFFF);
  // SetEnabled leaves an active timer alone, so without this stop the old interval would stay in
  // force.
  impl_->timer->Stop();
  SetEnabled(impl_->enabled);
}

// ---------------------------------------------------------------------------------------------
// Form

namespace {

// Resizes the client to a size in the window's device pixels.
void ResizeToDevicePixels(FormWindow& window, int width, int height) {
  const double ratio = window.DevicePixelRatio();
  // The division is cut to whole logical pixels: 800 device pixels at ratio 1.5 give 533, which
  // ClientWidth turns back into 800 (799.5 rounded).
  window.Resize(static_cast<int>(width / ratio), static_cast<int>(height / ratio));
}

} // namespace

TForm::TForm(TComponent* owner) : TComponent(owner) {}

TForm::~TForm() = default;

HWND TForm::Handle() {
  if (!window_) {
    window_ = backend::CreateFormWindow(*this);
    window_->SetTitle(caption_);
    window_->Move(left_, top_);
    if (fitOuterFrame_) {
      window_->Resize(width_, height_);
    } else { // a client size, in device pixels as SetClientSize takes it once the window exists
      ResizeToDevicePixels(*window_, width_, height_);
    }
    if (icon_) window_->SetIcon(icon_);
  }
  return window_.get();
}

bool TForm::HandleAllocated() const { return window_ != nullptr; }

int TForm::ClientWidth() const {
  if (!window_) return width_;
  return ToDevicePixels(window_->Width(), window_->DevicePixelRatio());
}

int TForm::ClientHeight() const {
  if (!window_) return height_;
  return ToDevicePixels(window_->Height(), window_->DevicePixelRatio());
}

std::string TForm::Caption() const { return caption_; }

void TForm::SetCaption(const std::string& caption) {
  caption_ = caption;
  if (window_) window_->SetTitle(caption_);
}

void TForm::SetBounds(int left, int top, int width, int height) {
  fitOuterFrame_ = true;
  left_ = left;
  top_ = top;
  width_ = width;
  height_ = height;
  // Once the window is visible, new bounds are only stored: it is neither moved nor resized.
  if (window_ && !window_->Visible()) {
    window_->Move(left_, top_);
    window_->Resize(width_, height_);
  }
}

void TForm::SetIcon(const char* const* xpm) {
  // Only the pointer is kept, so the icon data must stay valid at least until Handle has made the
  // window.
  icon_ = xpm;
  if (window_ && icon_) window_->SetIcon(icon_);
}

void TForm::SetClientSize(int width, int height) {
  fitOuterFrame_ = false;
  width_ = width;
  height_ = height;
  if (window_) ResizeToDevicePixels(*window_, width, height);
}

void TForm::CompleteConstruction() {
  if (constructed_) return;
  // Set before the call, so that a Show inside AfterConstruction neither reports a diagnostic nor
  // runs it again.
  constructed_ = true;
  AfterConstruction();
}

void TForm::Show() {
  if (!constructed_) {
    ReportDiagnostic("a form was shown before its construction was completed; create forms "
                     "with Application->CreateForm(form) or Construct<TMyForm>(owner). Completing "
                     "it now.");
    CompleteConstruction();
  }
  Handle();
  window_->Create();
  window_->Show();
}

bool TForm::Visible() const { return window_ && window_->Visible(); }

bool TForm::Exposed() const {
  return window_ && !window_->Gone() && window_->Presentable() && window_->WithinSizeLimit();
}

void TForm::Close() {
  // Hiding is the default; OnClose can change it, and caNone keeps the form open. The form object
  // itself is not deleted here.
  TCloseAction action = TCloseAction::caHide;
  if (OnClose) OnClose(this, action);
  if (action == TCloseAction::caNone) return;
  if (window_ && !window_->Gone()) window_->Hide();
  if (Application->MainForm() == this) Application->Terminate();
}

LRESULT TForm::Perform(UINT msg, WPARAM wParam, LPARAM lParam) {
  TMessage message;
  message.Msg = msg;
  message.WParam = wParam;
  message.LParam = lParam;
  WndProc(message);
  return message.Result;
}

void widokan::DispatchToForm(TForm& form, UINT msg, WPARAM wParam, LPARAM lParam) {
  Application->Guarded([&] { form.Perform(msg, wParam, lParam); });
}

void TForm::WndProc(TMessage& message) {
  switch (message.Msg) {
  case WM_KEYDOWN:
    if (OnKeyDown) {
      WORD key = static_cast<WORD>(message.WParam);
      OnKeyDown(this, key, shift_);
    }
    break;
  case WM_SYSCOMMAND: {
    if (!window_) break;
    const FormWindow::States state = window_->State();
    // The low four bits of a system command are reserved for the system and must not affect the
    // match: 0xF032 is handled as 0xF030.
    switch (message.WParam & ~WPARAM{0xF}) {
    case SC_MAXIMIZE:
      if (!state.maximized) window_->ShowMaximized();
      break;
    case SC_MINIMIZE:
      if (!state.minimized) window_->ShowMinimized();
      break;
    case SC_RESTORE:
      if (state.maximized || state.minimized) window_->ShowNormal();
      break;
    case SC_CLOSE: Close(); break;
    default: break;
    }
    break;
  }
  case WM_CLOSE: Close(); break;
  default: break;
  }
}

// ---------------------------------------------------------------------------------------------
// Application

struct TApplication::Impl {
  std::unique_ptr<ToolkitSession> session;
  std::jthread fontConfiguration;
};

// The application object is made before main runs, so the process is prepared here.
TApplication::TApplication() : TComponent(nullptr), impl_(std::make_unique<Impl>()) {
  PrepareProcess();
}

TApplication::~TApplication() {
  if (!impl_->session) {
    DestroyForms();
    return;
  }
  // The program ended without Shutdown: main returned early, or the toolkit called exit() itself.
  // Its thread storage and statics may be gone already, and the forms' destructors would reach
  // them, so the forms and the toolkit are left to the end of the process.
  for (auto& form : forms_)
    static_cast<void>(form.release());
  static_cast<void>(impl_->session.release());
}

void TApplication::Shutdown() {
  // Forms own toolkit windows, so they go before the session that supports them.
  DestroyForms();
  impl_->session.reset();
  // Assigning an empty thread asks the loader to stop and waits for it to finish.
  impl_->fontConfiguration = {};
  // The toolkit's event queue is gone, and with it any quit still waiting in it.
  quitPending_ = false;
}

void TApplication::Initialize() {
  if (backend::SessionStarted()) return;
  EnsureEnoughDescriptors();
  backend::PrepareDisplay();
  ReportCrashesUnderMemoryLimits();
  // Counts the threads that can start and may set LP_NUM_THREADS, so it has to run before the
  // session starts and before the font thread, which its allowance for other threads already
  // covers.
  FitGraphicsThreadsToLimits();
  impl_->fontConfiguration = StartLoadingFontConfiguration();
  impl_->session = backend::StartSession();
  terminated_ = quitPending_ = false;
  exitCode_ = 0;
}

void TApplication::AdoptForm(std::unique_ptr<TForm> form) {
  // The first form adopted is the main one. The pointer does not own it and is taken before the
  // move, which leaves form empty.
  if (!mainForm_) mainForm_ = form.get();
  forms_.push_back(std::move(form));
}

void TApplication::Run() {
  if (!mainForm_ && !terminated_)
    ReportDiagnostic("Application->Run() has no main form to show, so it returns at once. Create "
                     "the main form with Application->CreateForm(form) (as RunProgram does); a "
                     "form constructed directly, such as TMyForm form(Application), is not one.");
  if (mainForm_ && !backend::ProgramCanRun()) {
    ReportEnvironmentFailure(backend::WhyWindowsCannotBeShown());
    exitCode_ = 1;
  } else if (mainForm_ && !terminated_ && !quitPending_) {
    mainForm_->Show();
    // Handlers called by Show may already have asked to end. No loop was running for them to stop,
    // so the flags are checked again before one starts.
    if (!terminated_ && !quitPending_) {
      running_ = true;
      backend::RunEventLoop();
      running_ = false;
    }
  }
  quitPending_ = false;
  DestroyForms();
}

void TApplication::Terminate() {
  terminated_ = true;
  if (running_) backend::ExitEventLoop(0);
}

void TApplication::PostQuit(int exitCode) {
  // The toolkit's exit also ends every nested loop, and outside a running loop it would end the
  // next nested loop instead of the next Run.
  if (running_)
    backend::ExitEventLoop(exitCode);
  else
    quitPending_ = true;
}

void TApplication::ProcessMessages() {
  if (backend::SessionStarted()) backend::ProcessEvents();
}

void TApplication::ProcessMessagesFor(int milliseconds) {
  if (backend::SessionStarted()) backend::ProcessEventsFor(milliseconds);
}

// Destroys the forms last adopted first, so the main form normally goes last. Each is taken off
// the list, and mainForm_ cleared, before its destructor runs at the end of the pass; code called
// from there finds neither pointing at a dying form.
void TApplication::DestroyForms() {
  while (!forms_.empty()) {
    std::unique_ptr<TForm> form = std::move(forms_.back());
    forms_.pop_back();
    if (form.get() == mainForm_) mainForm_ = nullptr;
  }
}

std::string TApplication::Title() const {
  return title_.empty() ? std::string(program_invocation_short_name) : title_;
}

void ReportDiagnostic(const std::string& text) {
  if (const TReportHandler& handler = Application->ReportHandler()) {
    handler(text);
    return;
  }
  // One write, so that lines of several threads or processes never interleave.
  const std::string line = std::string(program_invocation_short_name) + ": " + text + "\n";
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fflush(stderr);
}

namespace {

// Sends a request to the first of three places that can take it: the installed handler, standard
// error, or a modal box. The result is 1 (IDOK) in each case. On standard error, title "Save" and
// text "Disk full" give "Save: Disk full", while the program's own title is left out.
int RunDialog(const TDialogRequest& request, FormWindow* owner) {
  if (const TDialogHandler& handler = Application->DialogHandler()) {
    handler(request);
    return 1;
  }
  if (!backend::SessionStarted() || !backend::WindowsCanBeShown()) {
    // A box nobody could see would wait for ever: the text goes to standard error instead.
    ReportDiagnostic(request.Title == Application->Title() ? request.Text
                                                           : request.Title + ": " + request.Text);
    return 1;
  }
  backend::ShowModalBox(request, owner);
  return 1;
}

bool MainFormVisible() {
  const TForm* main = Application->MainForm();
  return main && main->Visible();
}

} // namespace

void TApplication::ShowException(const Exception& e) {
  RunDialog({Title(), e.Message(), TDialogIcon::Error, MainFormVisible()}, nullptr);
}

// The exception ends here and is shown; the caller goes on as if the handler had returned.
// Anything that is neither Exception nor std::exception offers no text to read, so its message is
// empty.
void TApplication::Guarded(const std::function<void()>& handler) {
  try {
    handler();
  } catch (const Exception& e) {
    ShowException(e);
  } catch (const std::exception& e) {
    ShowException(Exception(e.what()));
  } catch (...) {
    ShowException(Exception(""));
  }
}

void ShowMessage(const std::string& text) {
  RunDialog({Application->Title(), text, TDialogIcon::NoIcon, MainFormVisible()}, nullptr);
}

int MessageBoxA(HWND owner, const std::string& text, const std::string& title, UINT flags) {
  TDialogIcon icon = TDialogIcon::NoIcon;
  // Only the icon bits decide: 0x31 is masked to 0x30, so button flags in the low digit cannot
  // disturb the match.
  switch (flags & 0xF0) {
  case MB_ICONINFORMATION: icon = TDialogIcon::Information; break;
  case MB_ICONWARNING: icon = TDialogIcon::Warning; break;
  case MB_ICONERROR: icon = TDialogIcon::Error; break;
  default: break;
  }
  const bool ownerVisible = owner ? owner->Visible() : MainFormVisible();
  return RunDialog({title, text, icon, ownerVisible}, owner);
}

// ---------------------------------------------------------------------------------------------
// Window commands

BOOL ShowWindow(HWND window, int command) {
  if (!window) return FALSE;
  // The result tells whether the window was visible before the call, so this is read before
  // anything is shown.
  const bool wasVisible = window->Visible();
  window->Create();
  if (command == SW_SHOWMAXIMIZED)
    window->ShowMaximized();
  else if (command == SW_RESTORE)
    window->ShowNormal();
  else
    return FALSE;
  return wasVisible ? TRUE : FALSE;
}

void PostQuitMessage(int exitCode) { Application->PostQuit(exitCode); }

// ---------------------------------------------------------------------------------------------
// Screen

int TScreen::Width() const { return backend::DesktopWidth(); }

int TScreen::Height() const { return backend::DesktopHeight(); }

namespace {
// The object is made on the first call, which is the initialization of Application below. That
// pointer is still null while the constructor runs, so nothing called from there may use it,
// ReportDiagnostic included.
TApplication& TheApplication() {
  static TApplication application;
  return application;
}
TScreen theScreen;
} // namespace

TApplication* const Application = &TheApplication();
TScreen* const Screen = &theScreen;
