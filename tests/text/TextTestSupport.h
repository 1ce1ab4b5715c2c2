// Fonts requested the way the text unit requests them.
#pragma once

#include "platform/Fonts.h"

#include <memory>

struct FontSpec {
  const char* face;
  bool bold, italic;
};

struct FontDeleter {
  void operator()(FontObject* font) const { DeleteObject(font); }
};
using FontPtr = std::unique_ptr<FontObject, FontDeleter>;

inline FontPtr RequestFont(const FontSpec& spec) {
  return FontPtr(CreateFontA(30, 0, 0, 0, spec.bold ? FW_BOLD : FW_DONTCARE, spec.italic, FALSE,
                             FALSE, ANSI_CHARSET, OUT_TT_PRECIS, CLIP_DEFAULT_PRECIS,
                             ANTIALIASED_QUALITY, DEFAULT_PITCH | FF_DONTCARE, spec.face));
}
