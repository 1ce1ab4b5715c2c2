// Rendering contexts that share display lists with the one current on the calling (GUI) thread,
// so that worker threads can compile lists into it. Private to the platform layer.
#pragma once

#include <memory>
#include <vector>

class QOffscreenSurface;
class QOpenGLContext;

class SharedListContexts {
public:
  // Prepares (on the GUI thread) the surfaces of up to `count` worker contexts sharing lists with
  // the current context; none without a current context or where no surface can be made.
  explicit SharedListContexts(unsigned count);
  ~SharedListContexts();
  SharedListContexts(const SharedListContexts&) = delete;
  SharedListContexts& operator=(const SharedListContexts&) = delete;

  unsigned Count() const { return static_cast<unsigned>(surfaces_.size()); }

  // A context sharing lists, current on the calling worker thread while it lives (surface k).
  // When it goes, the lists it compiled are complete (glFinish) and it is released.
  class Current {
  public:
    explicit Current(const SharedListContexts& contexts, unsigned k);
    ~Current();
    Current(const Current&) = delete;
    Current& operator=(const Current&) = delete;
    bool Usable() const { return current_; }

  private:
    std::unique_ptr<QOpenGLContext> context_;
    bool current_ = false;
  };

private:
  QOpenGLContext* share_ = nullptr;
  std::vector<std::unique_ptr<QOffscreenSurface>> surfaces_;
};
