// The demo's main form: bitmap and extruded text under two lights, turning continuously, with
// keyboard switches for lights, blending, antialiasing, fog, texturing, the room and the ambient
// light, and a help box on F1.
#pragma once

#include "Widokan.h"

#include <GL/gl.h>

class TForm1 : public TWidokan {
public:
  explicit TForm1(TComponent* Owner);
  ~TForm1() override;

  // Fonts, property start values, the continuous spin and the textures.
  void AfterConstruction() override;

  void DrawActors() override;
  void ShowAbout() override;
  void SetupLights() override;

  void FormClose(TObject* Sender, TCloseAction& Action);
  void FormKeyDown(TObject* Sender, WORD& Key, TShiftState Shift);

protected:
  void SetupLight1();
  void SetupLight4();

  GLuint FTextures[3] = {};
  GLuint FFonts[6] = {};
};

extern TForm1* Form1;
