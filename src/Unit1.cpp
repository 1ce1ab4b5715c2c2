/*
 * Draws three lines of bitmap text and two extruded strings, and handles the keys that switch
 * lights, smoothing, blending, fog and the room. The base form creates the rendering context in
 * its AfterConstruction, so fonts and textures are made only after that call, and FormClose frees
 * them. The timer, paint messages and key presses then lead to DrawScene, which calls DrawActors.
 * Apart from the room flag and the ambient level, the switches live in OpenGL state and not in
 * fields.
 */
#include "Unit1.h"

#include "DataFolder.h"
#include "Glnapisy.h"
#include "MainIcon.h"
#include "Teksturowanie.h"

#include <memory>

TForm1* Form1 = nullptr;

namespace {

constexpr GLfloat kTextSpecular[4] = {1.0f, 1.0f, 1.0f, 1.0f};
constexpr GLfloat kNoSpecular[4] = {0.0f, 0.0f, 0.0f, 1.0f};
constexpr GLfloat kLight1Diffuse[4] = {0.5f, 0.5f, 0.5f, 1.0f};
// The fourth component, 1, makes this a place and not a direction; OpenGL transforms it by the
// modelview matrix current at the glLightfv call.
constexpr GLfloat kLight4Position[4] = {0.0f, -10.0f, 10.0f, 1.0f};
constexpr GLfloat kLight4Diffuse[4] = {0.3f, 0.3f, 0.3f, 1.0f};
constexpr GLfloat kLight4Specular[4] = {1.0f, 1.0f, 1.0f, 1.0f};
// Measured from the cone's axis to its edge, so the lit cone is 120 degrees across.
constexpr GLfloat kLight4Cutoff = 60.0f;

constexpr const char* kTextureFiles[3] = {"tekstura1.bmp", "tekstura2.bmp", "tekstura3.bmp"};

constexpr double kAmbientStep = 0.01;
// The program's own text, kept letter for letter as its users know it ("Antyaliasingm" included).
const char* const kHelpText = "\n\n+/- - Jasność światła otoczenia\nstrzałki - ruch obiektu\n\n"
                              "Q - Animacja\nB - Alpha blending\nA - Antyaliasingm - Mgła\n"
                              "N - Nieruchomy pokój";

// Asks OpenGL for the present state, so no separate flag can drift from it; needs a current
// context.
void Toggle(GLenum capability) {
  if (glIsEnabled(capability))
    glDisable(capability);
  else
    glEnable(capability);
}

} // namespace

// The stored window settings: position and outer size, caption, icon, key preview and the two
// handlers.
TForm1::TForm1(TComponent* Owner) : TWidokan(Owner) {
  SetBounds(193, 169, 870, 500);
  // Temporary: the base AfterConstruction replaces it with the OpenGL version.
  SetCaption("Form1");
  SetKeyPreview(true);
  SetIcon(kMainIcon);
  OnClose = [this](TObject* Sender, TCloseAction& Action) { FormClose(Sender, Action); };
  OnKeyDown = [this](TObject* Sender, WORD& Key, TShiftState Shift) {
    FormKeyDown(Sender, Key, Shift);
  };
}

TForm1::~TForm1() = default;

void TForm1::AfterConstruction() {
  TWidokan::AfterConstruction();

  // The fonts come before the setters below, because those call DrawScene and DrawActors needs the
  // lists.
  FFonts[ArialBitmap] = CreateBitmapFont(Handle(), "Arial CE", true, false);
  FFonts[CourierBitmap] = CreateBitmapFont(Handle(), "Courier New CE", false, false);
  FFonts[TimesBitmap] = CreateBitmapFont(Handle(), "Times New Roman CE", false, true);
  FFonts[ArialOutline] = CreateOutlineFont(Handle(), "Arial CE", true, false);
  FFonts[CourierOutline] = CreateOutlineFont(Handle(), "Courier New CE", false, false);
  FFonts[TimesOutline] = CreateOutlineFont(Handle(), "Times New Roman CE", false, true);

  SetKolorTla(0);
  FShowInfo = false;
  SetMgla(false);
  FNieruchomyPokoj = false;
  SetNatezenieSwiatlaOtoczenia(0.5f);
  // Zero damping makes the timer return before it slows the speeds, so the spin lasts until a
  // mouse button goes down. At the 10 ms interval each tick adds 10 * 10 * 0.01 = 1 degree to FPhi
  // and 0.1 to FTheta.
  StartRotation(10.0f, 1.0f, 0.0f);

  LoadTextures();
}

void TForm1::LoadTextures() {
  glEnable(GL_TEXTURE_2D);
  glGenTextures(3, FTextures);
  // Each file is read from the working directory, or else from the installed data folder.
  const std::filesystem::path dataFolder = ProgramDataFolder();
  for (int k = 0; k < 3; ++k) {
    int width = 0, height = 0;
    const std::string file = FindDataFile(kTextureFiles[k], dataFolder);
    std::unique_ptr<unsigned int[]> image(LoadTextureImage(file, width, height));
    // The loader has already reported the failure; going on lets the other textures load.
    if (!image) continue;
    glBindTexture(GL_TEXTURE_2D, FTextures[k]);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    GuardedBuild2DMipmaps(GL_TEXTURE_2D, 3, width, height, GL_RGBA, GL_UNSIGNED_BYTE, image.get());
  }
}

void TForm1::DrawActors() {
  glColor3ub(255, 255, 255);
  glDisable(GL_TEXTURE_2D);
  // The raster position captures the current colour when it is set, so the colour comes first. If
  // this point is clipped, the whole string disappears.
  glRasterPos3f(-1.0f, 0.0f, 0.0f);
  PrintText("Arial (pogrubiona)", FFonts[ArialBitmap]);
  glRasterPos3f(-1.0f, -0.5f, 0.0f);
  PrintText("Courier", FFonts[CourierBitmap]);
  glRasterPos3f(-1.0f, -1.0f, 0.0f);
  PrintText("Times (kursywa)", FFonts[TimesBitmap]);

  glMaterialfv(GL_FRONT, GL_SPECULAR, kTextSpecular);
  glMateriali(GL_FRONT, GL_SHININESS, 100);
  // Each outline glyph moves the modelview matrix by its advance; restoring it lets the next
  // string start from the same origin.
  glPushMatrix();
  glTranslatef(-2.0f, 0.0f, 1.0f);
  glColor3f(1.0f, 1.0f, 0.0f);
  PrintText("Arial 3D", FFonts[ArialOutline]);
  glPopMatrix();
  glTranslatef(-2.0f, -1.0f, 1.0f);
  glColor3f(0.0f, 1.0f, 0.0f);
  PrintText("Times 3D", FFonts[TimesOutline]);
  // Material state outlives the frame, so the gloss is removed before anything else is drawn.
  glMaterialfv(GL_FRONT, GL_SPECULAR, kNoSpecular);
  glMateriali(GL_FRONT, GL_SHININESS, 0);
}

// Called through SetupLighting on every size change and ambient step, so it must stay repeatable.
void TForm1::SetupLights() {
  SetupLight1();
  SetupLight4();
}

void TForm1::SetupLight1() {
  glLightfv(GL_LIGHT1, GL_DIFFUSE, kLight1Diffuse);
  glEnable(GL_LIGHT1);
}

void TForm1::SetupLight4() {
  glLightfv(GL_LIGHT4, GL_POSITION, kLight4Position);
  glLightfv(GL_LIGHT4, GL_DIFFUSE, kLight4Diffuse);
  glLightfv(GL_LIGHT4, GL_SPECULAR, kLight4Specular);
  glLightf(GL_LIGHT4, GL_SPOT_CUTOFF, kLight4Cutoff);
  glEnable(GL_LIGHT4);
}

// Runs while the rendering context is still current; the destructor releases it.
void TForm1::FormClose(TObject* /*Sender*/, TCloseAction& /*Action*/) {
  glDeleteTextures(3, FTextures);
  // The count must match kGlyphs in Glnapisy.cpp.
  for (GLuint base : FFonts)
    glDeleteLists(base, 256);
}

void TForm1::FormKeyDown(TObject* /*Sender*/, WORD& Key, TShiftState Shift) {
  if (Shift.Empty()) {
    // Digit key codes equal their characters and the light constants are consecutive, so '4' gives
    // GL_LIGHT4.
    if (Key >= '0' && Key <= '7') Toggle(GL_LIGHT0 + (Key - '0'));
    switch (Key) {
    case 'A':
      // Point smoothing alone decides which way all three go.
      if (glIsEnabled(GL_POINT_SMOOTH)) {
        glDisable(GL_POINT_SMOOTH);
        glDisable(GL_LINE_SMOOTH);
        glDisable(GL_POLYGON_SMOOTH);
      } else {
        glEnable(GL_POINT_SMOOTH);
        glEnable(GL_LINE_SMOOTH);
        glEnable(GL_POLYGON_SMOOTH);
      }
      break;
    case 'B': Toggle(GL_BLEND); break;
    case 'M': SetMgla(!Mgla()); break;
    case 'N': FNieruchomyPokoj = !FNieruchomyPokoj; break;
    case 'T': Toggle(GL_TEXTURE_2D); break;
    case VK_OEM_PLUS:
      // The setter clamps to 0..1, so a step up from 0.995 stops at 1.
      SetNatezenieSwiatlaOtoczenia(static_cast<float>(FNatezenieSwiatlaOtoczenia + kAmbientStep));
      break;
    case VK_OEM_MINUS:
      SetNatezenieSwiatlaOtoczenia(static_cast<float>(FNatezenieSwiatlaOtoczenia - kAmbientStep));
      break;
    default: break;
    }
  }
  // Redraws even for unhandled keys and those pressed with a modifier.
  DrawScene();
}

void TForm1::ShowAbout() {
  MessageBoxA(Handle(), AboutHead() + kHelpText, "TWidokan", MB_ICONINFORMATION);
}
