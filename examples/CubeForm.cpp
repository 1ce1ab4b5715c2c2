#include "CubeForm.h"

#include <GL/gl.h>

namespace {

struct Face {
  GLfloat normal[3];
  GLfloat colour[3];
  GLfloat corners[4][3];
};

// Counter-clockwise seen from outside, so the normals point outwards.
constexpr Face kCubeFaces[6] = {
    {{0, 0, 1}, {0.9f, 0.2f, 0.2f}, {{-1, -1, 1}, {1, -1, 1}, {1, 1, 1}, {-1, 1, 1}}},
    {{0, 0, -1}, {0.2f, 0.9f, 0.2f}, {{1, -1, -1}, {-1, -1, -1}, {-1, 1, -1}, {1, 1, -1}}},
    {{1, 0, 0}, {0.2f, 0.3f, 0.9f}, {{1, -1, 1}, {1, -1, -1}, {1, 1, -1}, {1, 1, 1}}},
    {{-1, 0, 0}, {0.9f, 0.9f, 0.2f}, {{-1, -1, -1}, {-1, -1, 1}, {-1, 1, 1}, {-1, 1, -1}}},
    {{0, 1, 0}, {0.2f, 0.9f, 0.9f}, {{-1, 1, 1}, {1, 1, 1}, {1, 1, -1}, {-1, 1, -1}}},
    {{0, -1, 0}, {0.9f, 0.2f, 0.9f}, {{-1, -1, -1}, {1, -1, -1}, {1, -1, 1}, {-1, -1, 1}}},
};

constexpr GLfloat kKeyPosition[4] = {4.0f, 6.0f, 8.0f, 1.0f};
constexpr GLfloat kKeyDiffuse[4] = {0.9f, 0.9f, 0.9f, 1.0f};
constexpr GLfloat kFillDirection[4] = {0.0f, -1.0f, 0.3f, 0.0f}; // w = 0: a directional light
constexpr GLfloat kFillDiffuse[4] = {0.1f, 0.1f, 0.35f, 1.0f};

void DrawCube(GLfloat halfSize) {
  glBegin(GL_QUADS);
  for (const Face& face : kCubeFaces) {
    glNormal3fv(face.normal);
    glColor3fv(face.colour);
    for (const auto& corner : face.corners)
      glVertex3f(corner[0] * halfSize, corner[1] * halfSize, corner[2] * halfSize);
  }
  glEnd();
}

// A square pyramid with its apex up and its base on y = 0.
void DrawPyramid(GLfloat halfBase, GLfloat height) {
  const GLfloat b = halfBase, h = height;
  // Base corners (x, z), counter-clockwise seen from above.
  const GLfloat corners[4][2] = {{-b, b}, {b, b}, {b, -b}, {-b, -b}};
  glColor3f(0.85f, 0.65f, 0.3f);
  glBegin(GL_TRIANGLES);
  for (int k = 0; k < 4; ++k) {
    const GLfloat* p = corners[k];
    const GLfloat* q = corners[(k + 1) % 4];
    // A side rises h over the run b, so its outward normal is (m * h, b * b) with m the midpoint
    // of its base edge; GL_NORMALIZE gives it unit length.
    const GLfloat mx = (p[0] + q[0]) / 2, mz = (p[1] + q[1]) / 2;
    glNormal3f(mx * h, b * b, mz * h);
    glVertex3f(p[0], 0, p[1]);
    glVertex3f(q[0], 0, q[1]);
    glVertex3f(0, h, 0);
  }
  glEnd();
  glBegin(GL_QUADS);
  glNormal3f(0, -1, 0);
  for (int k = 3; k >= 0; --k)
    glVertex3f(corners[k][0], 0, corners[k][1]);
  glEnd();
}

} // namespace

TCubeForm::TCubeForm(TComponent* Owner) : TWidokan(Owner) { SetBounds(120, 100, 640, 480); }

void TCubeForm::AfterConstruction() {
  TWidokan::AfterConstruction();
  SetNatezenieSwiatlaOtoczenia(0.2f);
  StartRotation(5.0f, 1.0f, 0.0f);
  SetCaption("Widokan example: a lit cube");
}

void TCubeForm::DrawActors() {
  glDisable(GL_TEXTURE_2D); // nothing here is textured
  glEnable(GL_NORMALIZE);   // the pyramid's normals are not unit length
  glPushMatrix();
  glTranslatef(0.0f, 0.6f, 0.0f);
  DrawCube(0.8f);
  glPopMatrix();
  glPushMatrix();
  glTranslatef(0.0f, -2.2f, 0.0f);
  DrawPyramid(1.2f, 1.4f);
  glPopMatrix();
}

// Called from the framework's lighting set-up, after the ambient light and colour material. The
// positions are given in eye coordinates, so the lights stay with the viewer as the scene turns.
void TCubeForm::SetupLights() {
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  glLoadIdentity();
  glLightfv(GL_LIGHT0, GL_POSITION, kKeyPosition);
  glLightfv(GL_LIGHT0, GL_DIFFUSE, kKeyDiffuse);
  glEnable(GL_LIGHT0);
  glLightfv(GL_LIGHT2, GL_POSITION, kFillDirection);
  glLightfv(GL_LIGHT2, GL_DIFFUSE, kFillDiffuse);
  glEnable(GL_LIGHT2);
  glPopMatrix();
}
