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

  // The six font blocks, in the order of FFonts.
  enum FontBlock {
    ArialBitmap,
    CourierBitmap,
    TimesBitmap,
    ArialOutline,
    CourierOutline,
    TimesOutline,
    FontBlockCount
  };

  void DrawActors() override;
  void ShowAbout() override;
  void SetupLights() override;

  void FormClose(TObject* Sender, TCloseAction& Action);
  void FormKeyDown(TObject* Sender, WORD& Key, TShiftState Shift);

protected:
  void SetupLight1();
  void SetupLight4();
  // Reads the three texture files and uploads each with its mipmaps; a file that cannot be read
  // leaves its texture empty.
  void LoadTextures();

  GLuint FTextures[3] = {};
  GLuint FFonts[FontBlockCount] = {};
};

extern TForm1* Form1;
