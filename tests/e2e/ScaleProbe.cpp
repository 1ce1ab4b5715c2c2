// A scene form for the scaled-screen test: one line of white bitmap text that stands still, and
// the camera written into the title, so that a drag's turn can be read from outside. Releasing a
// drag leaves the scene still.
#include "Glnapisy.h"
#include "ProgramEntry.h"
#include "Widokan.h"

#include <GL/gl.h>

class TScaleProbe : public TWidokan {
public:
  explicit TScaleProbe(TComponent* Owner) : TWidokan(Owner) {
    SetBounds(100, 100, 640, 480);
    FShowInfo = true;
    FInertia = false;
  }
  ~TScaleProbe() override = default;

  void AfterConstruction() override {
    TWidokan::AfterConstruction();
    FFont = CreateBitmapFont(Handle(), "Arial", false, false);
  }

  void DrawActors() override {
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_2D);
    glColor3ub(255, 255, 255);
    glRasterPos3f(-1.0f, 0.0f, 0.0f);
    PrintText("HHHH", FFont);
    glEnable(GL_LIGHTING);
  }

private:
  GLuint FFont = 0;
};

int main() {
  TScaleProbe* probe = nullptr;
  return RunProgram(probe);
}
