// A program whose main form fails while it is being built, after its window and rendering
// context exist: the entry must show the failure in the application's error dialog and wait for
// the user, then end with status 0.
#include "ProgramEntry.h"
#include "Widokan.h"

namespace {

class TFailingForm : public TWidokan {
public:
  using TWidokan::TWidokan;
  void AfterConstruction() override {
    TWidokan::AfterConstruction();
    throw Exception("Nie udało się zbudować sceny");
  }
  void DrawActors() override {}
};

TFailingForm* FailingForm = nullptr;

} // namespace

int main() { return RunProgram(FailingForm); }
