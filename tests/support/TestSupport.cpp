#include "TestSupport.h"

#include "platform/core/Testing.h"

#include <gtest/gtest.h>

#include <chrono>

// The tests reach the platform's internals.
using namespace widokan;

DialogCapture::DialogCapture() {
  Application->SetDialogHandler([this](const TDialogRequest& request) {
    dialogs.push_back(request);
    if (onDialog) onDialog(request);
  });
}

DialogCapture::~DialogCapture() { Application->SetDialogHandler(nullptr); }

void ExpectNoGlError(HDC dc, HGLRC context) {
  if (!context || !wglMakeCurrent(dc, context)) return; // no context, no OpenGL state to check
  const GLenum error = glGetError();
  EXPECT_EQ(error, GLenum(GL_NO_ERROR))
      << "OpenGL error 0x" << std::hex << error << " left in the form's rendering context";
  for (int i = 0; i < 8 && glGetError() != GL_NO_ERROR; ++i) {
  } // OpenGL keeps one flag per kind of error
}

void SendMessageTo(TForm& form, UINT msg, WPARAM wParam, LPARAM lParam, TShiftState shift) {
  form.SetCurrentShiftState(shift);
  form.Perform(msg, wParam, lParam);
}

void TestScene::Send(UINT msg, WPARAM wParam, LPARAM lParam, TShiftState shift) {
  SendMessageTo(*this, msg, wParam, lParam, shift);
}

void PumpEvents(int milliseconds) { Application->ProcessMessagesFor(milliseconds); }

bool PumpUntil(const std::function<bool()>& condition, int timeoutMilliseconds) {
  const auto deadline =
      std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMilliseconds);
  while (!condition()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    PumpEvents(5);
  }
  return true;
}

void ShowExposed(TForm& form, int clientWidth, int clientHeight) {
  form.SetClientSize(clientWidth, clientHeight);
  form.Show();
  WaitUntilExposed(form);
  PumpEvents(20);
}

void ReadFromTheDrawnFrame() {
  // Where the toolkit draws the window's frame itself, frames are drawn into a framebuffer object
  // of its own, which it keeps bound and which has no back buffer to select.
  GLint framebuffer = 0;
  glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &framebuffer);
  if (framebuffer == 0) glReadBuffer(GL_BACK);
}

Rgba ReadPixel(const TForm& form, int x, int y) {
  unsigned char p[4] = {};
  ReadFromTheDrawnFrame();
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(x, form.ClientHeight() - 1 - y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
  return {p[0], p[1], p[2], p[3]};
}

std::vector<unsigned char> ReadFrame(const TForm& form) {
  std::vector<unsigned char> pixels(static_cast<size_t>(form.ClientWidth()) * form.ClientHeight() *
                                    4);
  ReadFromTheDrawnFrame();
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, form.ClientWidth(), form.ClientHeight(), GL_RGBA, GL_UNSIGNED_BYTE,
               pixels.data());
  return pixels;
}
