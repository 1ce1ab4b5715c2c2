// A scene form for the keyboard-layout test: it writes every key-down it receives, with its code
// and shift state, as one line "key CODE SHIFT" on standard output.
#include "ProgramEntry.h"
#include "Widokan.h"

#include <cstdio>

class TKeyProbe : public TWidokan {
public:
  explicit TKeyProbe(TComponent* Owner) : TWidokan(Owner) {
    SetBounds(200, 150, 480, 360);
    OnKeyDown = [](TObject*, WORD& Key, TShiftState Shift) {
      std::printf("key %u %u\n", static_cast<unsigned>(Key), Shift.Bits());
      std::fflush(stdout);
    };
  }
  void DrawActors() override {}
};

int main() {
  TKeyProbe* probe = nullptr;
  return RunProgram(probe);
}
