/*
 * Prepares offscreen surfaces matching the context current at construction, on which Current
 * objects make temporary contexts that share its objects.
 */
#include "SharedListContexts.h"

#include <QOffscreenSurface>
#include <QOpenGLContext>

#include <GL/gl.h>

SharedListContexts::SharedListContexts(unsigned count) : share_(QOpenGLContext::currentContext()) {
  if (!share_) return;
  for (unsigned k = 0; k < count; ++k) {
    auto surface = std::make_unique<QOffscreenSurface>();
    surface->setFormat(share_->format());
    surface->create();
    // Stops at the first failure, so there may be fewer surfaces than asked for; k must stay below
    // their number.
    if (!surface->isValid()) break;
    surfaces_.push_back(std::move(surface));
  }
}

SharedListContexts::~SharedListContexts() = default;

SharedListContexts::Current::Current(const SharedListContexts& contexts, unsigned k)
    : context_(std::make_unique<QOpenGLContext>()) {
  context_->setFormat(contexts.share_->format());
  context_->setShareContext(contexts.share_);
  // Qt can create a context without the requested sharing, so that is checked too.
  current_ = context_->create() && context_->shareContext() == contexts.share_ &&
             context_->makeCurrent(contexts.surfaces_[k].get());
}

SharedListContexts::Current::~Current() {
  if (!current_) return;
  // Completes this context's commands before it is released.
  glFinish();
  context_->doneCurrent();
}
