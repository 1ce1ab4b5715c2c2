// The form library the framework is written against: application, forms, timers, the screen,
// message dialogs, ShowWindow and PostQuitMessage. The rules are core/Forms.cpp's, the window
// system's part a back-end's (core/Backend.h); no toolkit type appears here.
#pragma once

#include "Api.h"

#include "Objects.h"
#include "Types.h"

#include <memory>
#include <string>
#include <vector>

#pragma GCC visibility push(default)

// A component frees the components it owns when it is destroyed.
class TComponent : public TObject {
public:
  explicit TComponent(TComponent* owner);
  ~TComponent() override;
  TComponent* Owner() const { return owner_; }

private:
  TComponent* owner_;
  std::vector<TComponent*> owned_; // freed in reverse order of creation
};

using TNotifyEvent = std::function<void(TObject* Sender)>;

// A timer of the GUI thread's event loop. Ticks are scheduled from the previous due time, so a
// running timer does not drift; a tick that falls behind is skipped, not queued.
class TTimer : public TComponent {
public:
  explicit TTimer(TComponent* owner);
  ~TTimer() override;
  bool Enabled() const;
  void SetEnabled(bool enabled);
  UINT Interval() const;
  void SetInterval(UINT milliseconds);
  TNotifyEvent OnTimer;

private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

enum class TCloseAction { caNone, caHide, caFree, caMinimize };
using TCloseEvent = std::function<void(TObject* Sender, TCloseAction& Action)>;
using TKeyEvent = std::function<void(TObject* Sender, WORD& Key, TShiftState Shift)>;

// A top-level window. Its whole client area belongs to the form; events of the window system
// reach WndProc as window messages.
class TForm : public TComponent {
public:
  explicit TForm(TComponent* owner);
  ~TForm() override;

  // Runs once the most derived constructor has finished (see Construct below).
  virtual void AfterConstruction() {}
  // Marks the construction complete and runs AfterConstruction, once; Construct calls it. A
  // form constructed directly has it run by its first Show, with a word on standard error.
  void CompleteConstruction();
  bool ConstructionCompleted() const { return constructed_; }

  // The window handle; reading it creates the window if it does not exist yet.
  HWND Handle();
  bool HandleAllocated() const;

  // Client-area size in device pixels.
  int ClientWidth() const;
  int ClientHeight() const;

  std::string Caption() const;
  void SetCaption(const std::string& caption);

  // Outer frame position and size, window-manager frame included.
  void SetBounds(int left, int top, int width, int height);
  // Client-area size in device pixels, the frame left to the window manager.
  void SetClientSize(int width, int height);
  bool FitsOuterFrame() const { return fitOuterFrame_; }
  int Left() const { return left_; }
  int Top() const { return top_; }
  int Width() const { return width_; }
  int Height() const { return height_; }

  // The window's icon, as an image in the XPM format.
  void SetIcon(const char* const* xpm);

  bool KeyPreview() const { return keyPreview_; }
  void SetKeyPreview(bool preview) { keyPreview_ = preview; }

  void Show();
  bool Visible() const;
  // True when the window is mapped and its contents can be presented.
  bool Exposed() const;

  // The close sequence: OnClose, then hide the form; closing the main form ends the application.
  void Close();

  TCloseEvent OnClose;
  TKeyEvent OnKeyDown;

  // The window procedure. The base handling carries out the message's default action and fires
  // the form's events; overrides call it first.
  virtual void WndProc(TMessage& message);
  // Passes one message to WndProc at once, as the window system delivers it; returns its Result.
  LRESULT Perform(UINT msg, WPARAM wParam = 0, LPARAM lParam = 0);

  // The modifier keys held with the message being handled.
  TShiftState CurrentShiftState() const { return shift_; }
  void SetCurrentShiftState(TShiftState shift) { shift_ = shift; }

private:
  std::unique_ptr<widokan::FormWindow> window_;
  std::string caption_;
  int left_ = 0, top_ = 0, width_ = 640, height_ = 480;
  bool keyPreview_ = false;
  bool fitOuterFrame_ = true;
  const char* const* icon_ = nullptr;
  TShiftState shift_;
  bool constructed_ = false;
};

// Creates a form and runs its AfterConstruction, so that code which must see the final class
// (virtual calls made while the form is being set up) runs once every constructor has finished.
template <class T, class... Args> std::unique_ptr<T> Construct(Args&&... args) {
  auto form = std::make_unique<T>(std::forward<Args>(args)...);
  form->CompleteConstruction();
  return form;
}

enum class TDialogIcon { NoIcon, Information, Warning, Error };

// One modal dialog as the program asks for it.
struct TDialogRequest {
  std::string Title;
  std::string Text;
  TDialogIcon Icon = TDialogIcon::NoIcon;
  bool OwnerVisible = false; // the owning or main window was shown when the box opened
};
using TDialogHandler = std::function<void(const TDialogRequest&)>;
// Takes a diagnostic line (without the program's name) instead of standard error.
using TReportHandler = std::function<void(const std::string& Text)>;

class TApplication : public TComponent {
public:
  TApplication();
  ~TApplication() override;

  void Initialize();

  // Constructs a form owned by the application; the first one becomes the main form.
  template <class T> void CreateForm(T*& reference) {
    auto form = Construct<T>(this);
    reference = form.get();
    AdoptForm(std::move(form));
  }
  TForm* MainForm() const { return mainForm_; }

  // Shows the main form and runs the event loop until the application ends. A quit posted while
  // no loop ran ends it at once. On a window system that cannot show windows it says so on
  // standard error and returns with ExitCode() set.
  void Run();
  void Terminate();
  bool Terminated() const { return terminated_; }
  // Ends the event loop that Run is running; with no such loop, the next Run ends at once. Nested
  // loops (modal boxes, message pumps) outside Run are never ended by it.
  void PostQuit(int exitCode);
  // 0, or the status the program ends with when the window system could not serve it.
  int ExitCode() const { return exitCode_; }

  // Runs pending events (timers, paints, input) once, without blocking.
  void ProcessMessages();
  // Runs the event loop for the given time, then returns.
  void ProcessMessagesFor(int milliseconds);

  // The error dialog for an exception that reached the event loop or the program entry.
  void ShowException(const Exception& e);
  // Runs a handler of a window-system event: whatever it throws is shown, never propagated.
  void Guarded(const std::function<void()>& handler);

  // The application's name: message boxes take it as their title. The program's own name (its
  // executable's file name) unless a program sets another.
  std::string Title() const;
  void SetTitle(const std::string& title) { title_ = title; }

  // Dialogs go to the handler instead of the screen while one is set.
  void SetDialogHandler(TDialogHandler handler) { dialogHandler_ = std::move(handler); }
  const TDialogHandler& DialogHandler() const { return dialogHandler_; }
  // Diagnostics (ReportDiagnostic) go to the handler instead of standard error while one is set.
  void SetReportHandler(TReportHandler handler) { reportHandler_ = std::move(handler); }
  const TReportHandler& ReportHandler() const { return reportHandler_; }

  // Destroys the forms the application owns.
  void DestroyForms();
  // Destroys the forms, then the toolkit's application object. The program entry calls it before
  // it returns: the toolkit cannot be torn down safely once static destruction has begun.
  void Shutdown();

private:
  void AdoptForm(std::unique_ptr<TForm> form);
  struct Impl;
  std::unique_ptr<Impl> impl_;
  std::vector<std::unique_ptr<TForm>> forms_;
  TForm* mainForm_ = nullptr;
  bool terminated_ = false;
  bool running_ = false;     // Run's event loop is on the stack
  bool quitPending_ = false; // a quit was posted while no Run loop ran
  int exitCode_ = 0;
  TDialogHandler dialogHandler_;
  TReportHandler reportHandler_;
  std::string title_;
};

class TScreen {
public:
  // Size of the whole desktop (all monitors together) in logical pixels, the unit of pointer
  // positions.
  int Width() const;
  int Height() const;
};

extern TApplication* const Application;
// Xlib names a type Screen. A translation unit that includes <X11/Xlib.h> (or <GL/glx.h>) before
// this header keeps Xlib's type and reaches the desktop's size through TScreen instead; one that
// includes Xlib after this header cannot compile.
#ifndef _X11_XLIB_H_
extern TScreen* const Screen;
#endif

// Every diagnostic of the framework and its program that needs no dialog (a texture file's reason,
// a font no face matches, a window system that cannot serve the program): the application's
// report handler takes it when one is set, otherwise it is one line on standard error,
// "<program>: <text>", <program> being the running program's name.
void ReportDiagnostic(const std::string& text);

// A modal message with one OK button; returns when it is dismissed.
void ShowMessage(const std::string& text);
// A modal box owned by a window, with a title and an icon; returns the button chosen (IDOK 1).
int MessageBoxA(HWND owner, const std::string& text, const std::string& title, UINT flags);

// SW_SHOWMAXIMIZED maximises and shows the window, SW_RESTORE restores it; returns whether the
// window was visible before.
BOOL ShowWindow(HWND window, int command);
// Ends the event loop that TApplication::Run is running (see TApplication::PostQuit).
void PostQuitMessage(int exitCode);

#pragma GCC visibility pop
