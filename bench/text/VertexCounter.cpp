/*
 * Counts vertices by standing in front of the OpenGL entry points: Start resets and enables a
 * shared counter, each wrapper adds to it before forwarding its call, and Stop returns the total.
 */
#include "VertexCounter.h"

#include <GL/gl.h>
#include <dlfcn.h>

namespace {

bool counting = false;
long counted = 0;

// RTLD_NEXT skips this program's own definition, without which a wrapper would call itself
// forever.
template <class F> F Next(const char* name) { return reinterpret_cast<F>(dlsym(RTLD_NEXT, name)); }

} // namespace

namespace vertex_counter {
void Start() {
  counted = 0;
  counting = true;
}
long Stop() {
  counting = false;
  return counted;
}
} // namespace vertex_counter

extern "C" {
void glVertex2f(GLfloat x, GLfloat y) {
  static const auto next = Next<void (*)(GLfloat, GLfloat)>("glVertex2f");
  counted += counting ? 1 : 0;
  next(x, y);
}
void glVertex3f(GLfloat x, GLfloat y, GLfloat z) {
  static const auto next = Next<void (*)(GLfloat, GLfloat, GLfloat)>("glVertex3f");
  counted += counting ? 1 : 0;
  next(x, y, z);
}
}
