// A scene form of its own: a colour cube on a pyramid, turning slowly, lit by a white key light
// and a dim blue fill light from below.
#pragma once

#include "Widokan.h"

class TCubeForm : public TWidokan {
public:
  explicit TCubeForm(TComponent* Owner);

  // Caption and the slow spin; the framework has set up the window and its context by then.
  void AfterConstruction() override;

  void DrawActors() override;
  void SetupLights() override;
};
