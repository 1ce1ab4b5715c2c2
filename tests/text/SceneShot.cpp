// Writes the demo's scene, standing at fixed angles, as a binary PPM: the lit text seen from an
// angle that shows its walls, for comparing builds of the outline lists.
//   text-scene-shot OUT.ppm [PHI THETA]
#include "Unit1.h"

#include <GL/gl.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace {

class StandingForm : public TForm1 {
public:
  using TForm1::TForm1;
  void Stand(float phi, float theta) {
    FRotationTimer->SetEnabled(false);
    FPhi = phi;
    FTheta = theta;
  }
  // Sets up the lighting again after a frame of the pose, as a resize after the first frame does:
  // light 4 is placed by that frame's matrix, whenever the window manager framed the window.
  void LightAfterAFrame() {
    DrawScene();
    UpdateProjection();
  }
};

bool WritePpm(const std::string& path, int width, int height,
              const std::vector<unsigned char>& rgba) {
  std::ofstream out(path, std::ios::binary);
  out << "P6\n" << width << " " << height << "\n255\n";
  for (int y = height - 1; y >= 0; --y)
    for (int x = 0; x < width; ++x)
      out.write(reinterpret_cast<const char*>(&rgba[(static_cast<std::size_t>(y) * width + x) * 4]),
                3);
  return static_cast<bool>(out);
}

} // namespace

int main(int argc, char** argv) {
  if (argc != 2 && argc != 4) {
    std::fprintf(stderr, "usage: text-scene-shot OUT.ppm [PHI THETA]\n");
    return 2;
  }
  const float phi = argc == 4 ? std::strtof(argv[2], nullptr) : 30.0f;
  const float theta = argc == 4 ? std::strtof(argv[3], nullptr) : 20.0f;
  const std::string out = std::filesystem::absolute(argv[1]).string();
  std::filesystem::current_path(WIDOKAN_ASSETS_DIR); // the form loads its textures from here
  Application->Initialize();
  int status = 1;
  {
    auto form = Construct<StandingForm>(Application);
    form->Stand(phi, theta);
    form->Show();
    for (int i = 0; i < 2500 && !form->Exposed(); ++i) {
      Application->ProcessMessages();
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // Let the window manager's placement and the resizes it brings settle first.
    for (int i = 0; i < 150; ++i) {
      Application->ProcessMessages();
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    if (form->Exposed()) {
      form->LightAfterAFrame();
      form->DrawScene();
      const int w = form->ClientWidth(), h = form->ClientHeight();
      std::vector<unsigned char> rgba(static_cast<std::size_t>(w) * h * 4);
      glReadBuffer(GL_BACK);
      glPixelStorei(GL_PACK_ALIGNMENT, 1);
      glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
      status = WritePpm(out, w, h, rgba) ? 0 : 1;
    } else {
      std::fprintf(stderr, "text-scene-shot: the window was never exposed\n");
    }
  }
  Application->Shutdown();
  return status;
}
