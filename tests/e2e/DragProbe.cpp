// A scene form for the end-to-end mouse test: three unlit boxes of different lengths and colours
// along +X (red), +Y (green) and +Z (blue), so that every turn and every zoom step shows in a
// screenshot. It does not spin by itself; only the mouse moves it.
#include "ProgramEntry.h"
#include "Widokan.h"

#include <GL/gl.h>

namespace {

struct Corner {
  GLfloat x, y, z;
};

void Box(Corner lo, Corner hi) {
  glBegin(GL_QUADS);
  // z faces
  glVertex3f(lo.x, lo.y, lo.z), glVertex3f(hi.x, lo.y, lo.z);
  glVertex3f(hi.x, hi.y, lo.z), glVertex3f(lo.x, hi.y, lo.z);
  glVertex3f(lo.x, lo.y, hi.z), glVertex3f(hi.x, lo.y, hi.z);
  glVertex3f(hi.x, hi.y, hi.z), glVertex3f(lo.x, hi.y, hi.z);
  // y faces
  glVertex3f(lo.x, lo.y, lo.z), glVertex3f(hi.x, lo.y, lo.z);
  glVertex3f(hi.x, lo.y, hi.z), glVertex3f(lo.x, lo.y, hi.z);
  glVertex3f(lo.x, hi.y, lo.z), glVertex3f(hi.x, hi.y, lo.z);
  glVertex3f(hi.x, hi.y, hi.z), glVertex3f(lo.x, hi.y, hi.z);
  // x faces
  glVertex3f(lo.x, lo.y, lo.z), glVertex3f(lo.x, hi.y, lo.z);
  glVertex3f(lo.x, hi.y, hi.z), glVertex3f(lo.x, lo.y, hi.z);
  glVertex3f(hi.x, lo.y, lo.z), glVertex3f(hi.x, hi.y, lo.z);
  glVertex3f(hi.x, hi.y, hi.z), glVertex3f(hi.x, lo.y, hi.z);
  glEnd();
}

} // namespace

class TDragProbe : public TWidokan {
public:
  explicit TDragProbe(TComponent* Owner) : TWidokan(Owner) { SetBounds(300, 200, 640, 480); }

  void DrawActors() override {
    glPushAttrib(GL_ENABLE_BIT | GL_CURRENT_BIT);
    glDisable(GL_LIGHTING);
    glDisable(GL_BLEND);
    glDisable(GL_TEXTURE_2D);
    glColor3ub(255, 0, 0);
    Box({0.0f, -0.2f, -0.2f}, {1.8f, 0.2f, 0.2f});
    glColor3ub(0, 255, 0);
    Box({-0.2f, 0.2f, -0.2f}, {0.2f, 1.2f, 0.2f});
    glColor3ub(0, 0, 255);
    Box({-0.2f, -0.2f, 0.2f}, {0.2f, 0.2f, 1.0f});
    glPopAttrib();
  }
};

int main() {
  TDragProbe* probe = nullptr;
  return RunProgram(probe);
}
