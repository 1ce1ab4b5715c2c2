// Feeds arbitrary sequences of window messages, timer ticks, spin starts and property writes to
// one live demo form (real window, real rendering context) and checks after every step that
//  - no camera, spin or lighting field has turned NaN (after a spin started with an infinite or
//    NaN speed the angles and speeds may: NaN + x and inf - inf are NaN; the rest stay checked),
//  - a damped tick never leaves the timer running once both speeds have fallen below 0.01,
//  - the ambient intensity stays within [0, 1] and the damping is never negative or NaN,
//  - the only dialog is the help box, exactly once for each F1.
// Needs an X display. The form is created once and put back into its start state before each
// input; closing it is made harmless, so Escape and the close commands are fuzzed too.
#include "Unit1.h"
#include "platform/Forms.h"
#include "platform/core/Testing.h"

#include <GL/gl.h>

#include <array>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <limits>
#include <string>

// The fuzzer reaches the platform's test helpers.
using namespace widokan;

namespace {

// The demo form with the framework's state opened to the fuzzer.
class FuzzForm : public TForm1 {
public:
  explicit FuzzForm(TComponent* owner) : TForm1(owner) {
    OnClose = [](TObject*, TCloseAction& action) { action = TCloseAction::caNone; };
  }

  using TWidokan::OnRotationTimer;

  // The fields that must not turn NaN, in the order of kFieldNames.
  std::array<float, 13> Fields() const {
    return {FPhi,
            FTheta,
            FR,
            FDragPhi,
            FDragTheta,
            FX,
            FY,
            FDragX,
            FDragY,
            FSpeedPhi,
            FSpeedTheta,
            FDamping,
            FNatezenieSwiatlaOtoczenia};
  }
  bool TimerEnabled() const { return FRotationTimer->Enabled(); }
  float Damping() const { return FDamping; }
  float SpeedPhi() const { return FSpeedPhi; }
  float SpeedTheta() const { return FSpeedTheta; }
  void SetShowInfo(bool value) { FShowInfo = value; }

  // The state the demo starts in, without touching the window's size or GL objects.
  void Reset() {
    FRotationTimer->SetEnabled(false);
    Send(WM_SYSCOMMAND, SC_RESTORE, 0, {});
    FMouseDownX = FMouseDownY = FLastMouseX = FLastMouseY = 0;
    FPhi = FTheta = FDragPhi = FDragTheta = 0;
    FX = FY = FDragX = FDragY = 0;
    FR = 10.0f;
    FInertia = true;
    FShowInfo = false;
    FNieruchomyPokoj = false;
    FKolorTla = 0;
    FNatezenieSwiatlaOtoczenia = 0.5f;
    // The capabilities that keys switch; the lighting set-up turns lights 1 and 4 and blending on.
    for (GLenum light : {GL_LIGHT0, GL_LIGHT2, GL_LIGHT3, GL_LIGHT5, GL_LIGHT6, GL_LIGHT7})
      glDisable(light);
    for (GLenum capability : {GL_POINT_SMOOTH, GL_LINE_SMOOTH, GL_POLYGON_SMOOTH, GL_FOG})
      glDisable(capability);
    SetupLighting();
    StartRotation(10.0f, 1.0f, 0.0f);
  }

  void Send(UINT msg, WPARAM wParam, LPARAM lParam, TShiftState shift) {
    SetCurrentShiftState(shift);
    Perform(msg, wParam, lParam);
  }
};

constexpr std::array<const char*, 13> kFieldNames = {
    "FPhi",   "FTheta",    "FR",          "FDragPhi", "FDragTheta",       "FX", "FY", "FDragX",
    "FDragY", "FSpeedPhi", "FSpeedTheta", "FDamping", "ambient intensity"};
// FPhi, FTheta, FSpeedPhi and FSpeedTheta: the fields that a spin started with a non-finite speed
// may turn NaN by arithmetic alone.
constexpr bool SpeedDerived(std::size_t field) {
  return field == 0 || field == 1 || field == 9 || field == 10;
}

// Reads the input front to back; past its end every read gives zero.
class Reader {
public:
  Reader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  bool Empty() const { return pos_ >= size_; }
  std::uint8_t Byte() { return pos_ < size_ ? data_[pos_++] : 0; }
  std::uint16_t Word16() {
    const unsigned low = Byte();
    return static_cast<std::uint16_t>(low | Byte() << 8);
  }
  std::uint32_t Word32() {
    const std::uint32_t low = Word16();
    return low | static_cast<std::uint32_t>(Word16()) << 16;
  }
  // Mostly values near the thresholds and the extremes; otherwise any bit pattern.
  float Real() {
    constexpr float inf = std::numeric_limits<float>::infinity();
    static constexpr float kValues[] = {0.0f,     -0.0f,   0.005f,
                                        0.01f,    0.02f,   0.03f,
                                        0.3f,     0.5f,    1.0f,
                                        -1.0f,    10.0f,   -10.0f,
                                        1e-30f,   -1e-30f, 1e30f,
                                        -1e30f,   3.4e38f, -3.4e38f,
                                        1.2e-38f, 1e-45f,  16777216.0f,
                                        360.0f,   -360.0f, 0.99f,
                                        inf,      -inf,    std::numeric_limits<float>::quiet_NaN()};
    const std::uint8_t tag = Byte();
    if (tag < 0xC0) return kValues[tag % std::size(kValues)];
    return std::bit_cast<float>(Word32());
  }

private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t pos_ = 0;
};

// Reads are sequenced by statements: compilers evaluate arguments in different orders, and the
// replay build must decode an input exactly as the fuzzer did.
LPARAM Position(Reader& in) { return static_cast<LPARAM>(in.Word32()); }

constexpr WORD kKeys[] = {
    '0',       '1',      '2',         '3',          '4',    '5',         '6',     '7',   '8',
    '9',       'A',      'B',         'M',          'N',    'T',         'Q',     'Z',   VK_RETURN,
    VK_ESCAPE, VK_F1,    VK_OEM_PLUS, VK_OEM_MINUS, VK_ADD, VK_SUBTRACT, VK_LEFT, VK_UP, VK_RIGHT,
    VK_DOWN,   VK_SHIFT, VK_SPACE,    VK_NUMPAD0,   0,      0xFFFF};
constexpr WPARAM kSysCommands[] = {SC_MAXIMIZE, SC_RESTORE, SC_MINIMIZE, SC_CLOSE};
constexpr UINT kIgnoredMessages[] = {WM_KEYUP,         WM_TIMER,       WM_LBUTTONDBLCLK,
                                     WM_RBUTTONDBLCLK, WM_MBUTTONDOWN, WM_MBUTTONUP,
                                     WM_MBUTTONDBLCLK, WM_XBUTTONDOWN, WM_XBUTTONUP,
                                     WM_CLOSE,         0x0000,         0xFFFF};
// Past this many steps an input only costs frames, it reaches no new state.
constexpr int kMaxSteps = 256;

[[noreturn]] void Fail(int step, const char* what, const std::string& detail) {
  std::fprintf(stderr, "message_fuzzer: step %d (%s): %s\n", step, what, detail.c_str());
  std::abort();
}

// One form, created on the first input and kept for the process's life (libFuzzer calls a plain
// function per input, so the form has to outlive the calls).
class Harness {
public:
  static Harness& Get() {
    static Harness harness;
    return harness;
  }

  Harness(const Harness&) = delete;
  Harness& operator=(const Harness&) = delete;

  void Run(const std::uint8_t* data, std::size_t size);

private:
  Harness();
  ~Harness();

  void OnDialog(const TDialogRequest& request);
  const char* Step(Reader& in);
  void Message(UINT msg, WPARAM wParam, LPARAM lParam, TShiftState shift = {});
  void Drag(Reader& in);
  void Check(const char* what);
  void CheckTick(const char* what);

  FuzzForm* form_ = nullptr; // owned by the application
  bool running_ = false;
  bool nonFiniteSpeed_ = false;
  int step_ = 0;
  int helpBoxes_ = 0;
  std::array<float, 13> before_{};
};

Harness::Harness() {
  Application->Initialize();
  Application->SetDialogHandler([this](const TDialogRequest& request) { OnDialog(request); });
  Application->CreateForm(form_);
  form_->SetClientSize(96, 64); // small frames keep the software renderer fast
  form_->Show();
  WaitUntilExposed(*form_);
  running_ = true;
}

// The form goes, the toolkit stays until the process ends: tearing it down would unload the GL
// driver and leave its allocations without names that the leak suppressions can match.
Harness::~Harness() {
  Application->SetDialogHandler(nullptr);
  Application->DestroyForms();
}

void Harness::OnDialog(const TDialogRequest& request) {
  // Construction may report missing texture files; once running only the help box may appear.
  if (!running_) {
    std::fprintf(stderr, "message_fuzzer: start-up dialog: %s\n", request.Text.c_str());
    return;
  }
  if (request.Title != "TWidokan" || request.Text.rfind("Widokan 1.1\n", 0) != 0)
    Fail(step_, "dialog", "unexpected dialog \"" + request.Title + "\": " + request.Text);
  ++helpBoxes_;
}

void Harness::Run(const std::uint8_t* data, std::size_t size) {
  Application->ProcessMessages(); // what the window system sent since the last input
  form_->Reset();
  nonFiniteSpeed_ = false;
  Reader in(data, size);
  for (step_ = 0; step_ < kMaxSteps && !in.Empty(); ++step_) {
    before_ = form_->Fields();
    Check(Step(in));
  }
}

// Every window message goes through here, with the check that F1, and only F1, opens a box.
void Harness::Message(UINT msg, WPARAM wParam, LPARAM lParam, TShiftState shift) {
  const int boxes = helpBoxes_;
  form_->Send(msg, wParam, lParam, shift);
  const int expected = msg == WM_KEYDOWN && wParam == VK_F1 ? 1 : 0;
  if (helpBoxes_ - boxes != expected)
    Fail(step_, "message",
         "message " + std::to_string(msg) + " wParam " + std::to_string(wParam) + " opened " +
             std::to_string(helpBoxes_ - boxes) + " help boxes");
}

// A press, a few moves with that button held, and the release.
void Harness::Drag(Reader& in) {
  const bool left = (in.Byte() & 1) == 0;
  int x = in.Word16() % 2048, y = in.Word16() % 2048;
  Message(left ? WM_LBUTTONDOWN : WM_RBUTTONDOWN, left ? MK_LBUTTON : MK_RBUTTON,
          MakeMouseLParam(x, y));
  for (int moves = in.Byte() % 8 + 1; moves > 0; --moves) {
    x += static_cast<std::int8_t>(in.Byte());
    y += static_cast<std::int8_t>(in.Byte());
    Message(WM_MOUSEMOVE, left ? MK_LBUTTON : MK_RBUTTON, MakeMouseLParam(x, y));
  }
  Message(left ? WM_LBUTTONUP : WM_RBUTTONUP, 0, MakeMouseLParam(x, y));
}

const char* Harness::Step(Reader& in) {
  switch (in.Byte() % 22) {
  case 0: {
    const WPARAM kind = in.Byte() % 5;
    Message(WM_SIZE, kind, Position(in));
    return "WM_SIZE";
  }
  case 1: {
    const WPARAM edge = in.Byte() % 9;
    Message(WM_SIZING, edge, Position(in)); // a RECT pointer on Windows; never dereferenced
    return "WM_SIZING";
  }
  case 2: Message(WM_PAINT, 0, 0); return "WM_PAINT";
  case 3: {
    const std::uint8_t key = in.Byte();
    const TShiftState shift(key & 0x80 ? in.Byte() & 7u : 0u);
    Message(WM_KEYDOWN, kKeys[key % std::size(kKeys)], 0, shift);
    return "WM_KEYDOWN";
  }
  case 4: {
    const WPARAM key = in.Word32();
    Message(WM_KEYDOWN, key, 0, TShiftState(in.Byte() & 7u));
    return "WM_KEYDOWN (any code)";
  }
  case 5: {
    const std::uint8_t b = in.Byte();
    Message(WM_SYSCOMMAND, b < 0xF0 ? kSysCommands[b % 4] | (b >> 4) : in.Word32(), 0);
    return "WM_SYSCOMMAND";
  }
  case 6:
  case 7: { // moves are the commonest message
    WPARAM keys = in.Byte();
    if (keys == 0xFF) keys = in.Word32();
    Message(WM_MOUSEMOVE, keys, Position(in));
    return "WM_MOUSEMOVE";
  }
  case 8: Message(WM_LBUTTONDOWN, MK_LBUTTON, Position(in)); return "WM_LBUTTONDOWN";
  case 9: Message(WM_LBUTTONUP, 0, Position(in)); return "WM_LBUTTONUP";
  case 10: Message(WM_RBUTTONDOWN, MK_RBUTTON, Position(in)); return "WM_RBUTTONDOWN";
  case 11: Message(WM_RBUTTONUP, 0, Position(in)); return "WM_RBUTTONUP";
  case 12: {
    const WPARAM wheel = in.Word32();
    Message(WM_MOUSEWHEEL, wheel, Position(in));
    return "WM_MOUSEWHEEL";
  }
  case 13:
  case 14: // the real timer fires only while it is enabled
    if (form_->TimerEnabled()) {
      form_->OnRotationTimer(form_);
      CheckTick("timer tick");
    }
    return "timer tick";
  case 15: {
    const float phi = in.Real(), theta = in.Real(), damping = in.Real();
    if (!std::isfinite(phi) || !std::isfinite(theta)) nonFiniteSpeed_ = true;
    form_->StartRotation(phi, theta, damping);
    return "StartRotation";
  }
  case 16: form_->SetNatezenieSwiatlaOtoczenia(in.Real()); return "NatezenieSwiatlaOtoczenia";
  case 17: form_->SetKolorTla(static_cast<TColor>(in.Word32())); return "KolorTla";
  case 18: {
    const std::uint8_t b = in.Byte();
    if (b & 1)
      form_->SetMgla(b & 2);
    else if (b & 2)
      form_->SetNieruchomyPokoj(b & 4);
    else
      form_->SetShowInfo(b & 4);
    return "Mgla / NieruchomyPokoj / FShowInfo";
  }
  case 19: Drag(in); return "drag";
  case 20: {
    const UINT msg = kIgnoredMessages[in.Byte() % std::size(kIgnoredMessages)];
    const WPARAM wParam = in.Word32();
    Message(msg, wParam, Position(in));
    return "ignored message";
  }
  default: {
    const UINT msg = in.Word16();
    const WPARAM wParam = in.Word32();
    const LPARAM lParam = Position(in);
    Message(msg, wParam, lParam, TShiftState(in.Byte() & 7u));
    return "any message";
  }
  }
}

void Harness::Check(const char* what) {
  const auto after = form_->Fields();
  for (std::size_t i = 0; i < after.size(); ++i) {
    if (nonFiniteSpeed_ && SpeedDerived(i)) continue;
    if (std::isnan(after[i]) && !std::isnan(before_[i]))
      Fail(step_, what, std::string(kFieldNames[i]) + " became NaN");
  }
  const float ambient = after.back();
  if (!(ambient >= 0.0f && ambient <= 1.0f))
    Fail(step_, what, "ambient intensity " + std::to_string(ambient) + " outside [0, 1]");
  if (!(form_->Damping() >= 0.0f)) Fail(step_, what, "damping " + std::to_string(form_->Damping()));
}

// After a damped tick the timer runs only while some speed is still at least 0.01 (a NaN speed
// counts as below); in particular never with both speeds zero.
void Harness::CheckTick(const char* what) {
  if (!(form_->Damping() > 0) || !form_->TimerEnabled()) return;
  const double phi = std::fabs(static_cast<double>(form_->SpeedPhi()));
  const double theta = std::fabs(static_cast<double>(form_->SpeedTheta()));
  if (!(phi >= 0.01) && !(theta >= 0.01))
    Fail(step_, what,
         "timer left running with damping " + std::to_string(form_->Damping()) + " and speeds " +
             std::to_string(form_->SpeedPhi()) + ", " + std::to_string(form_->SpeedTheta()));
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/) {
  if (!std::getenv("DISPLAY")) {
    std::fprintf(stderr, "message_fuzzer: needs an X display; set DISPLAY\n");
    std::exit(2);
  }
  Harness::Get();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Harness::Get().Run(data, size);
  return 0;
}
