// Start-up probes: a form that reports the first frame presented after its window is exposed, and
// a program entry that reports each start-up stage as "probe <event> <MonotonicNs>" on stdout.
#pragma once

#include "BenchSupport.h"
#include "Widokan.h"

// A scene form with no actors.
class EmptyScene : public TWidokan {
public:
  explicit EmptyScene(TComponent* Owner) : TWidokan(Owner) {}
  void DrawActors() override {}
};

// Reports "window_shown" when the first frame starts on an exposed window, "first_frame" once
// that frame has been swapped, then closes the form.
template <class Base> class StartupProbe : public Base {
public:
  explicit StartupProbe(TComponent* Owner) : Base(Owner), closer_(new TTimer(this)) {
    closer_->SetEnabled(false);
    closer_->SetInterval(1);
    closer_->OnTimer = [this](TObject*) {
      closer_->SetEnabled(false);
      this->Close();
    };
  }

  void DrawScene() override {
    const bool first = !presented_ && this->Exposed();
    if (first) bench::ReportEvent("window_shown");
    Base::DrawScene();
    if (!first) return;
    presented_ = true;
    bench::ReportEvent("first_frame");
    closer_->SetEnabled(true);
  }

private:
  TTimer* closer_; // owned by the form as a component
  bool presented_ = false;
};

// The program entry's steps with a report after each.
template <class Form> int RunStartupProbe() {
  bench::ReportEvent("main_entered");
  Form* form = nullptr;
  Application->Initialize();
  bench::ReportEvent("application_initialised");
  Application->CreateForm(form);
  bench::ReportEvent("form_created");
  Application->Run();
  Application->Shutdown();
  return 0;
}
