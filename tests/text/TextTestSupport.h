// Fonts requested the way the text unit requests them.
#pragma once

#include "platform/Fonts.h"

#include <memory>

struct FontRequest {
  const char* face;
  bool bold, italic;
};

struct FontDeleter {
  void operator()(FontObject* font) const { DeleteObject(font); }
};
using FontPtr = std::unique_ptr<FontObject, FontDeleter>;

inline FontPtr RequestFont(const FontRequest& request) {
  return FontPtr(CreateFontA(30, 0, 0, 0, request.bold ? FW_BOLD : FW_DONTCARE, request.italic,
                             FALSE, FALSE, ANSI_CHARSET, OUT_TT_PRECIS, CLIP_DEFAULT_PRECIS,
                             ANTIALIASED_QUALITY, DEFAULT_PITCH | FF_DONTCARE, request.face));
}
