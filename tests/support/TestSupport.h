// Test support: dialog capture and a scene form with a live rendering context.
#pragma once

#include "Widokan.h"
#include "platform/Forms.h"

#include <GL/gl.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

// Takes every dialog the program opens while it lives, instead of showing it.
class DialogCapture {
public:
  DialogCapture();
  ~DialogCapture();
  DialogCapture(const DialogCapture&) = delete;
  DialogCapture& operator=(const DialogCapture&) = delete;
  std::vector<TDialogRequest> dialogs;
  std::function<void(const TDialogRequest&)> onDialog; // runs inside the modal call
};

// Fails the running test when the rendering context holds an OpenGL error. Test forms call it
// from their destructors, before the framework releases the context, so that every test that
// builds a form ends with this check.
void ExpectNoGlError(HDC dc, HGLRC context);

// A scene form whose actors are a callable, which counts its frames and exposes the framework's
// state to tests.
class TestScene : public TWidokan {
public:
  explicit TestScene(TComponent* owner = Application) : TWidokan(owner) {}
  ~TestScene() override { ExpectNoGlError(FDC, FRC); }
  void DrawActors() override {
    ++actorCalls;
    if (actors) actors();
  }
  void DrawScene() override {
    ++frames;
    TWidokan::DrawScene();
  }
  void SetupLights() override {
    ++setupLightsCalls;
    if (lights) lights();
  }
  void ShowAbout() override {
    ++aboutCalls;
    if (about)
      about();
    else
      TWidokan::ShowAbout();
  }

  std::function<void()> actors, lights, about;
  int frames = 0, actorCalls = 0, setupLightsCalls = 0, aboutCalls = 0;

  // The framework's own state, open to tests.
  using TWidokan::DrawAxes;
  using TWidokan::DrawRoom;
  using TWidokan::FDamping;
  using TWidokan::FDC;
  using TWidokan::FDragPhi;
  using TWidokan::FDragTheta;
  using TWidokan::FDragX;
  using TWidokan::FDragY;
  using TWidokan::FFullScreen;
  using TWidokan::FInertia;
  using TWidokan::FLastMouseX;
  using TWidokan::FLastMouseY;
  using TWidokan::FMouseDownX;
  using TWidokan::FMouseDownY;
  using TWidokan::FPhi;
  using TWidokan::FR;
  using TWidokan::FRC;
  using TWidokan::FRoomColour;
  using TWidokan::FRotationTimer;
  using TWidokan::FShowAxes;
  using TWidokan::FShowInfo;
  using TWidokan::FSpeedPhi;
  using TWidokan::FSpeedTheta;
  using TWidokan::FTheta;
  using TWidokan::FX;
  using TWidokan::FY;
  using TWidokan::OnRotationTimer;
  using TWidokan::SetupPixelFormat;
  using TWidokan::ShowCameraInfo;
  using TWidokan::Sign;
  using TWidokan::ToggleFullScreen;
  using TWidokan::UpdateProjection;

  // Sends one window message through the form's window procedure, as the window system would.
  void Send(UINT msg, WPARAM wParam = 0, LPARAM lParam = 0, TShiftState shift = {});
};

// Sends one window message through a form's window procedure, as the window system would.
void SendMessageTo(TForm& form, UINT msg, WPARAM wParam = 0, LPARAM lParam = 0,
                   TShiftState shift = {});

// Sets a form's client size, shows it and waits until its window is exposed, so that frames are
// presented and can be read back with glReadPixels. The context is current.
void ShowExposed(TForm& form, int clientWidth, int clientHeight);
template <class T = TestScene>
std::unique_ptr<T> ShowForm(int clientWidth = 320, int clientHeight = 240) {
  auto form = Construct<T>(Application);
  ShowExposed(*form, clientWidth, clientHeight);
  return form;
}

// Runs the event loop for the given time.
void PumpEvents(int milliseconds);
// Runs the event loop until the condition holds or the time runs out; returns whether it holds.
bool PumpUntil(const std::function<bool()>& condition, int timeoutMilliseconds = 10000);

// The pixel at (x, y) of the back buffer, y counted from the top of the client area, as RGBA bytes.
struct Rgba {
  unsigned char r, g, b, a;
  bool operator==(const Rgba&) const = default;
};
Rgba ReadPixel(const TForm& form, int x, int y);
// Selects the frame the scene was drawn into, before its swap, as the source of glReadPixels.
void ReadFromTheDrawnFrame();

// Reads the whole client area as RGBA rows, bottom row first (as glReadPixels gives them).
std::vector<unsigned char> ReadFrame(const TForm& form);
