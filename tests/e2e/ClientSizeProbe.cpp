// SetClientSize takes device pixels wherever a form calls it: a form that asks for 800 x 600 in
// its constructor and one that asks in AfterConstruction both get an 800 x 600 client area, at
// any scale (the test runs it with QT_SCALE_FACTOR=2). Prints both sizes once the windows show.
#include "Widokan.h"

#include <chrono>
#include <cstdio>
#include <memory>

class TSizedForm : public TWidokan {
public:
  TSizedForm(TComponent* Owner, bool inConstructor)
      : TWidokan(Owner), inConstructor_(inConstructor) {
    if (inConstructor_) SetClientSize(800, 600);
  }
  void AfterConstruction() override {
    TWidokan::AfterConstruction();
    if (!inConstructor_) SetClientSize(800, 600);
  }
  void DrawActors() override {}

private:
  bool inConstructor_;
};

int main() {
  Application->Initialize();
  {
    auto early = Construct<TSizedForm>(Application, true);
    auto late = Construct<TSizedForm>(Application, false);
    early->Show();
    late->Show();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!(early->Exposed() && late->Exposed()) && std::chrono::steady_clock::now() < deadline)
      Application->ProcessMessagesFor(10);
    std::printf("constructor %dx%d, AfterConstruction %dx%d\n", early->ClientWidth(),
                early->ClientHeight(), late->ClientWidth(), late->ClientHeight());
  }
  Application->Shutdown();
  return 0;
}
