// Fonts requested the way the text unit requests them, and outline geometry for the checks.
#pragma once

#include "platform/Fonts.h"
#include "platform/text/GlyphMesh.h"

#include <algorithm>
#include <cmath>
#include <memory>

// The text tests reach the platform's internals.
using namespace widokan;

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

// The distance from a point to the segment from a to b.
inline double DistanceToSegment(OutlinePoint p, OutlinePoint a, OutlinePoint b) {
  const double dx = b.x - a.x, dy = b.y - a.y, len2 = dx * dx + dy * dy;
  const double t =
      len2 > 0 ? std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / len2, 0.0, 1.0) : 0;
  return std::hypot(p.x - a.x - t * dx, p.y - a.y - t * dy);
}
