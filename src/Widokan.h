// TWidokan: a form whose whole client area is an OpenGL view, with a mouse-driven camera, an
// inertial spin, global lighting and fog, and a frame routine that calls DrawActors.
//
// A concrete form derives from it, supplies DrawActors (the scene) and SetupLights (its own
// lights), and is created through Construct<T>() or Application->CreateForm(), so that the window
// and its rendering context are set up once the derived object is complete and every virtual call
// reaches the final class.
#pragma once

#include "platform/Api.h"

#include "platform/Forms.h"
#include "platform/Wgl.h"

#include <cstdint>

#pragma GCC visibility push(default)

class TWidokan : public TForm {
public:
  explicit TWidokan(TComponent* Owner);
  ~TWidokan() override;

  // Window, pixel format, rendering context, projection, lighting and caption.
  void AfterConstruction() override;

  void WndProc(TMessage& Message) override;

  // Renders and presents one frame.
  virtual void DrawScene();
  // The scene, in object coordinates, with texturing enabled.
  virtual void DrawActors() = 0;
  virtual void ShowAbout();
  // Lighting, colour material, blending and fog parameters; calls SetupLights.
  virtual void SetupLighting();
  // A derived form's own lights.
  virtual void SetupLights() {}

  // Published properties.
  TColor KolorTla() const { return FKolorTla; }
  void SetKolorTla(TColor Value);
  float NatezenieSwiatlaOtoczenia() const { return FNatezenieSwiatlaOtoczenia; }
  void SetNatezenieSwiatlaOtoczenia(float Value);
  bool NieruchomyPokoj() const { return FNieruchomyPokoj; }
  void SetNieruchomyPokoj(bool Value) { FNieruchomyPokoj = Value; }
  bool Mgla() const;
  void SetMgla(bool Value);

  // Starts a spin with the given speeds; a damping below 0 (or NaN) keeps the current one.
  void StartRotation(float SpeedPhi, float SpeedTheta, float Damping);

protected:
  bool SetupPixelFormat(HDC DC);
  void UpdateProjection();
  void ToggleFullScreen();
  void DrawAxes(float Length);
  void DrawRoom(float Depth, float HalfSize);
  void ShowCameraInfo();
  void OnRotationTimer(TObject* Sender);
  static std::int8_t Sign(double X);

  // The about text's head, shared with derived forms' own boxes.
  static std::string AboutHead();

  HDC FDC = nullptr;
  HGLRC FRC = nullptr;
  TColor FKolorTla = 0;
  int FMouseDownX = 0;
  int FMouseDownY = 0;
  float FPhi = 0;
  float FTheta = 0;
  float FR = 0;
  float FDragPhi = 0;
  float FDragTheta = 0;
  float FX = 0;
  float FY = 0;
  float FDragX = 0;
  float FDragY = 0;
  int FLastMouseX = 0;
  int FLastMouseY = 0;
  float FSpeedPhi = 0;
  float FSpeedTheta = 0;
  bool FInertia = false;
  TTimer* FRotationTimer = nullptr; // owned by the form as a component
  float FDamping = 0;
  float FNatezenieSwiatlaOtoczenia = 0;
  bool FFullScreen = false;
  bool FNieruchomyPokoj = false;
  TColor FRoomColour = 0;
  bool FShowInfo = false;
  bool FShowAxes = false;

private:
  void MouseMove(WPARAM Keys, LPARAM Position);
  void MouseDown(LPARAM Position);
  void LeftButtonUp();
  void RightButtonUp();
  void MouseWheel(WPARAM Keys);
};

#pragma GCC visibility pop
