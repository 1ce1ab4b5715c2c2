#include "Widokan.h"

#include "platform/Strings.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

namespace {

// A TColor channel (0 red, 1 green, 2 blue) as an OpenGL intensity.
GLfloat Channel(TColor colour, int index) {
  const auto byte = static_cast<std::uint32_t>(colour) >> (8 * index) & 0xFFu;
  return static_cast<GLfloat>(byte) * (1.0f / 255.0f);
}

std::string GlText(const GLubyte* text) {
  return text ? std::string(reinterpret_cast<const char*>(text)) : std::string();
}

// One normalisation step: [360, ...) loses a turn, then anything below 0 gains one.
float NormaliseOnce(float angle) {
  if (angle >= 360.0f) angle -= 360.0f;
  if (!(angle >= 0.0f)) angle += 360.0f;
  return angle;
}

// The same angle within (-360, 360); a value without a finite angle is left as it is.
float WithoutWholeTurns(float angle) {
  return std::isfinite(angle) ? std::fmod(angle, 360.0f) : angle;
}

// Limits of the camera distance. Without them enough wheel steps reach infinity, or a value so
// small that a step rounds back to it, and no input brings the scene back. Both lie far outside
// any view that shows something (the far plane is 100 units from the eye, the near plane 0.3),
// so every realistic step is the plain product, and turning the wheel back from either limit
// always brings the scene back.
constexpr float kNearestCamera = 1e-6f;
constexpr float kFarthestCamera = 1e6f;

int LowWord(LPARAM value) { return static_cast<int>(static_cast<std::uint32_t>(value) & 0xFFFFu); }
int HighWord(LPARAM value) {
  return static_cast<int>((static_cast<std::uint32_t>(value) >> 16) & 0xFFFFu);
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Lifecycle

TWidokan::TWidokan(TComponent* Owner) : TForm(Owner) {
  FR = 10.0f;
  FInertia = true;
  FDamping = 0.3f;
  FNatezenieSwiatlaOtoczenia = 0.3f;
  FRoomColour = 0x00FF0000;

  FRotationTimer = new TTimer(this);
  FRotationTimer->SetEnabled(false);
  FRotationTimer->SetInterval(10);
  FRotationTimer->OnTimer = [this](TObject* Sender) { OnRotationTimer(Sender); };
}

void TWidokan::AfterConstruction() {
  FDC = GetDC(Handle());
  if (!SetupPixelFormat(FDC)) ShowMessage("Nie udało się ustalić formatu pikseli");
  FRC = wglCreateContext(FDC);
  if (!FRC) ShowMessage("Nie udało się pobrać uchwytu kontekstu grafiki");
  if (!wglMakeCurrent(FDC, FRC)) ShowMessage("Inicjacja grafiki OpenGL nie powiodła się");
  UpdateProjection();
  SetCaption("Widokan, OpenGL " + GlText(glGetString(GL_VERSION)));
}

TWidokan::~TWidokan() {
  wglMakeCurrent(nullptr, nullptr);
  wglDeleteContext(FRC);
  ReleaseDC(HandleAllocated() ? Handle() : nullptr, FDC); // never creates a window here
  PostQuitMessage(0);
}

bool TWidokan::SetupPixelFormat(HDC DC) {
  PIXELFORMATDESCRIPTOR pfd{};
  pfd.nSize = sizeof(PIXELFORMATDESCRIPTOR);
  pfd.nVersion = 1;
  pfd.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
  pfd.iPixelType = PFD_TYPE_RGBA;
  pfd.cColorBits = 32;
  pfd.cDepthBits = 16;
  pfd.iLayerType = PFD_MAIN_PLANE;
  const int format = ChoosePixelFormat(DC, &pfd);
  if (format == 0) return false;
  return SetPixelFormat(DC, format, &pfd) == TRUE;
}

void TWidokan::UpdateProjection() {
  const int width = ClientWidth(), height = ClientHeight();
  glViewport(0, 0, width, height);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  // The horizontal extent is fixed; with no width there is no aspect, and the identity stays
  // until the next size message.
  if (width != 0) {
    const float aspect = static_cast<float>(static_cast<double>(height) / width);
    glFrustum(-0.1, 0.1, -0.1 * aspect, 0.1 * aspect, 0.3, 100.0);
  }
  glMatrixMode(GL_MODELVIEW);
  glEnable(GL_DEPTH_TEST);
  SetupLighting();
}

void TWidokan::ToggleFullScreen() {
  FFullScreen = !FFullScreen;
  ShowWindow(Handle(), FFullScreen ? SW_SHOWMAXIMIZED : SW_RESTORE);
  UpdateProjection();
}

std::string TWidokan::AboutHead() {
  return std::string("Widokan 1.1") + "\n" + "Opracowanie: zespół Widokan" + "\n\n" +
         "OpenGL, wersja " + GlText(glGetString(GL_VERSION)) + "\n" + "GLU, wersja " +
         GlText(gluGetString(GLU_VERSION));
}

void TWidokan::ShowAbout() { MessageBoxA(Handle(), AboutHead(), "TWidokan", MB_ICONINFORMATION); }

// ---------------------------------------------------------------------------------------------
// Window messages

void TWidokan::WndProc(TMessage& Message) {
  TForm::WndProc(Message);
  switch (Message.Msg) {
  case WM_SIZE:
  case WM_SIZING:
    UpdateProjection();
    DrawScene();
    break;
  case WM_PAINT: DrawScene(); break;
  case WM_KEYDOWN:
    switch (Message.WParam) {
    case VK_RETURN: ToggleFullScreen(); break;
    case VK_ESCAPE: Close(); break;
    case VK_F1: ShowAbout(); break;
    default: break;
    }
    break;
  case WM_SYSCOMMAND:
    switch (Message.WParam & ~WPARAM{0xF}) {
    case SC_MAXIMIZE: FFullScreen = true; break;
    case SC_RESTORE: FFullScreen = false; break;
    default: break;
    }
    break;
  case WM_MOUSEMOVE: MouseMove(Message.WParam, Message.LParam); break;
  case WM_LBUTTONDOWN:
  case WM_RBUTTONDOWN: MouseDown(Message.LParam); break;
  case WM_LBUTTONUP: LeftButtonUp(); break;
  case WM_RBUTTONUP: RightButtonUp(); break;
  case WM_MOUSEWHEEL: MouseWheel(Message.WParam); break;
  default: break;
  }
}

// ---------------------------------------------------------------------------------------------
// Frame

void TWidokan::DrawScene() {
  // A frame for a window that is not on the screen would be thrown away by the refused swap, yet
  // costs a whole render (and, with a cold shader cache, the shader compiles). The first frame on
  // the exposed window draws in full.
  if (!Exposed()) return;
  glClearColor(Channel(FKolorTla, 0), Channel(FKolorTla, 1), Channel(FKolorTla, 2), 0.0f);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glLoadIdentity();
  if (FNieruchomyPokoj) {
    // Under the identity: the room is fixed to the viewer.
    glColor3f(Channel(FRoomColour, 0), Channel(FRoomColour, 1), Channel(FRoomColour, 2));
    DrawRoom(24.9f, 3.0f);
  }
  gluLookAt(0, 0, FR, 0, 0, 0, 0, 1, 0);
  if (FShowAxes) {
    glColor3ub(255, 255, 255);
    DrawAxes(1.0f);
  }
  glTranslatef(FX + FDragX, FY + FDragY, 0.0f);
  glRotatef(FPhi + FDragPhi, 0.0f, 1.0f, 0.0f);
  glRotatef(FTheta + FDragTheta, 1.0f, 0.0f, 0.0f);
  glEnable(GL_TEXTURE_2D);
  DrawActors();
  glDisable(GL_TEXTURE_2D);
  if (FShowAxes) {
    glColor3ub(100, 100, 255);
    DrawAxes(1.0f);
  }
  glFlush();
  SwapBuffers(FDC);
}

void TWidokan::DrawRoom(float Depth, float HalfSize) {
  const float d = Depth, s = HalfSize;
  glBegin(GL_QUADS);
  glNormal3f(0, 0, 1); // back wall
  glVertex3f(-s, -s, -d);
  glVertex3f(-s, s, -d);
  glVertex3f(s, s, -d);
  glVertex3f(s, -s, -d);
  glNormal3f(1, 0, 0); // left wall
  glVertex3f(-s, -s, -d);
  glVertex3f(-s, s, -d);
  glVertex3f(-s, s, 0);
  glVertex3f(-s, -s, 0);
  glNormal3f(-1, 0, 0); // right wall
  glVertex3f(s, -s, -d);
  glVertex3f(s, s, -d);
  glVertex3f(s, s, 0);
  glVertex3f(s, -s, 0);
  glNormal3f(0, -1, 0); // ceiling
  glVertex3f(-s, s, -d);
  glVertex3f(s, s, -d);
  glVertex3f(s, s, 0);
  glVertex3f(-s, s, 0);
  glNormal3f(0, 1, 0); // floor
  glVertex3f(-s, -s, -d);
  glVertex3f(s, -s, -d);
  glVertex3f(s, -s, 0);
  glVertex3f(-s, -s, 0);
  glEnd();
}

void TWidokan::DrawAxes(float Length) {
  glBegin(GL_LINES);
  glVertex3f(0, 0, 0);
  glVertex3f(Length, 0, 0);
  glVertex3f(0, 0, 0);
  glVertex3f(0, Length, 0);
  glVertex3f(0, 0, 0);
  glVertex3f(0, 0, Length);
  glEnd();
}

// ---------------------------------------------------------------------------------------------
// Mouse camera

void TWidokan::MouseMove(WPARAM Keys, LPARAM Position) {
  // A grabbed pointer left of or above the client area arrives wrapped into the upper half of
  // the 16-bit range.
  int x = LowWord(Position), y = HighWord(Position);
  if (x > Screen->Width()) x -= 65536;
  if (y > Screen->Height()) y -= 65536;
  const int dx = x - FMouseDownX, dy = y - FMouseDownY;

  if (Keys == MK_LBUTTON) {
    FDragPhi = static_cast<float>(dx / 5.0);
    FDragTheta = static_cast<float>(dy / 5.0);
    FSpeedPhi = static_cast<float>(x - FLastMouseX);
    FSpeedTheta = static_cast<float>(y - FLastMouseY);
    FLastMouseX = x;
    FLastMouseY = y;
    if (FShowInfo) ShowCameraInfo();
    DrawScene();
  } else if (Keys == MK_RBUTTON) {
    FDragX = static_cast<float>(dx / 75.0);
    FDragY = static_cast<float>(-dy / 75.0); // screen y grows downwards, OpenGL's Y upwards
    if (FShowInfo) ShowCameraInfo();
    DrawScene();
  }
}

void TWidokan::MouseDown(LPARAM Position) {
  FMouseDownX = LowWord(Position);
  FMouseDownY = HighWord(Position);
  FLastMouseX = FMouseDownX;
  FLastMouseY = FMouseDownY;
  FSpeedPhi = FSpeedTheta = 0;
  FRotationTimer->SetEnabled(false);
}

void TWidokan::LeftButtonUp() {
  FPhi = FPhi + FDragPhi;
  FTheta = FTheta + FDragTheta;
  FDragPhi = FDragTheta = 0;
  FPhi = NormaliseOnce(FPhi);
  FTheta = NormaliseOnce(FTheta);
  if (FInertia && (FSpeedPhi != 0 || FSpeedTheta != 0)) FRotationTimer->SetEnabled(true);
}

void TWidokan::RightButtonUp() {
  FX = FX + FDragX;
  FY = FY + FDragY;
  FDragX = FDragY = 0;
}

void TWidokan::MouseWheel(WPARAM Keys) {
  const int delta = static_cast<std::int16_t>(static_cast<std::uint16_t>(Keys >> 16));
  if (delta == 0) return; // no direction
  const int step = delta / std::abs(delta);
  FR = std::clamp(static_cast<float>(FR * (1.0 + step / 10.0)), kNearestCamera, kFarthestCamera);
  if (FShowInfo) ShowCameraInfo();
  DrawScene();
}

void TWidokan::ShowCameraInfo() {
  float phi = FPhi + FDragPhi;
  float theta = FTheta + FDragTheta;
  phi = NormaliseOnce(NormaliseOnce(phi));
  phi = static_cast<float>(std::floor(phi + 0.5));
  theta = static_cast<float>(std::floor(theta + 0.5));
  SetCaption("Kamera: R=" + FloatToStr(FR) + ", Phi=" + FloatToStr(phi) +
             ", Theta=" + FloatToStr(theta) + ", X=" + FloatToStr(FX + FDragX) +
             ", Y=" + FloatToStr(FY + FDragY));
}

// ---------------------------------------------------------------------------------------------
// Inertial rotation

std::int8_t TWidokan::Sign(double X) {
  if (X == 0 || std::isnan(X)) return 0;
  return X > 0 ? 1 : -1; // also for infinities, where X / |X| has no value
}

void TWidokan::OnRotationTimer(TObject* /*Sender*/) {
  const UINT i = FRotationTimer->Interval();
  FPhi = static_cast<float>(FPhi + i * static_cast<double>(FSpeedPhi) * 0.01);
  FTheta = static_cast<float>(FTheta + i * static_cast<double>(FSpeedTheta) * 0.01);
  // Whole turns are dropped so that single precision never runs out: an endless spin would
  // otherwise slow to uneven steps and finally stall.
  FPhi = WithoutWholeTurns(FPhi);
  FTheta = WithoutWholeTurns(FTheta);
  DrawScene();
  if (!(FDamping > 0)) return;

  float dPhi = static_cast<float>(Sign(FSpeedPhi) * static_cast<double>(FDamping) * i * 0.01);
  float dTheta = static_cast<float>(Sign(FSpeedTheta) * static_cast<double>(FDamping) * i * 0.01);
  // A speed lands on exactly zero rather than passing through it.
  if (!(std::fabs(FSpeedPhi) >= std::fabs(dPhi))) dPhi = FSpeedPhi;
  if (!(std::fabs(FSpeedTheta) >= std::fabs(dTheta))) dTheta = FSpeedTheta;
  FSpeedPhi = FSpeedPhi - dPhi;
  FSpeedTheta = FSpeedTheta - dTheta;
  if (!(std::fabs(static_cast<double>(FSpeedPhi)) >= 0.01) &&
      !(std::fabs(static_cast<double>(FSpeedTheta)) >= 0.01)) {
    FSpeedPhi = FSpeedTheta = 0;
    FRotationTimer->SetEnabled(false);
  }
  if (FShowInfo) { // the program's own caption, kept letter for letter (without diacritics)
    SetCaption("Szybkosc obrotow: Phi=" + FloatToStr(FSpeedPhi) +
               ", Theta=" + FloatToStr(FSpeedTheta));
  }
}

void TWidokan::StartRotation(float SpeedPhi, float SpeedTheta, float Damping) {
  FSpeedPhi = SpeedPhi;
  FSpeedTheta = SpeedTheta;
  if (Damping >= 0) FDamping = Damping;
  FRotationTimer->SetEnabled(true);
}

// ---------------------------------------------------------------------------------------------
// Lighting, fog and properties

void TWidokan::SetupLighting() {
  const float v = FNatezenieSwiatlaOtoczenia;
  const GLfloat ambient[4] = {v, v, v, 1.0f};
  glEnable(GL_LIGHTING);
  glEnable(GL_COLOR_MATERIAL);
  glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);
  glLightModelfv(GL_LIGHT_MODEL_AMBIENT, ambient);
  SetupLights();
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  const GLfloat fogColour[4] = {1.0f, 1.0f, 1.0f, 1.0f};
  glFogfv(GL_FOG_COLOR, fogColour);
  glFogf(GL_FOG_START, 0.0f);
  glFogf(GL_FOG_END, 100.0f);
  glFogf(GL_FOG_MODE, static_cast<GLfloat>(GL_LINEAR));
}

void TWidokan::SetKolorTla(TColor Value) {
  FKolorTla = Value;
  DrawScene();
}

void TWidokan::SetNatezenieSwiatlaOtoczenia(float Value) {
  if (!(Value >= 0.0f)) Value = 0.0f;
  if (Value > 1.0f) Value = 1.0f;
  FNatezenieSwiatlaOtoczenia = Value;
  if (FShowInfo) {
    const auto percent = static_cast<int>(std::trunc(100.0 * static_cast<double>(Value)));
    SetCaption("Natezenie oswietlenia otoczenia: " + std::to_string(percent) + "%");
  }
  SetupLighting();
  DrawScene();
}

bool TWidokan::Mgla() const { return glIsEnabled(GL_FOG) != 0; }

void TWidokan::SetMgla(bool Value) {
  if (Value)
    glEnable(GL_FOG);
  else
    glDisable(GL_FOG);
  DrawScene();
}
