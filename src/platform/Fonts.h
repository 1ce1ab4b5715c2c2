// Font objects of the graphics device interface and their conversion into OpenGL display lists.
// Fonts are matched with fontconfig and rasterised with FreeType; outline glyphs are tessellated
// with GLU. No library type appears here.
#pragma once

#include "Api.h"

#include "Types.h"
#include "Wgl.h"

#include <string>

#pragma GCC visibility push(default)

using LONG = std::int32_t;
using FLOAT = float;
using HGDIOBJ = HFONT;

constexpr int LF_FACESIZE = 32;

// A logical font: what the caller asks for. The platform picks the nearest installed face.
struct LOGFONTA {
  LONG lfHeight = 0; // > 0: character cell height, < 0: em height, 0: default size (pixels)
  LONG lfWidth = 0;  // only 0 (the face's own proportions) is supported
  LONG lfEscapement = 0;
  LONG lfOrientation = 0;
  LONG lfWeight = 0; // 0: the face's default weight, else 1..1000 (400 normal, 700 bold)
  BYTE lfItalic = 0;
  BYTE lfUnderline = 0;
  BYTE lfStrikeOut = 0;
  BYTE lfCharSet = 0;
  BYTE lfOutPrecision = 0;
  BYTE lfClipPrecision = 0;
  BYTE lfQuality = 0;
  BYTE lfPitchAndFamily = 0;
  char lfFaceName[LF_FACESIZE] = {};
};

constexpr LONG FW_DONTCARE = 0;
constexpr LONG FW_NORMAL = 400;
constexpr LONG FW_BOLD = 700;
constexpr DWORD ANSI_CHARSET = 0;
constexpr DWORD DEFAULT_CHARSET = 1;
constexpr DWORD OUT_DEFAULT_PRECIS = 0;
constexpr DWORD OUT_TT_PRECIS = 4;
constexpr DWORD CLIP_DEFAULT_PRECIS = 0;
constexpr DWORD DEFAULT_QUALITY = 0;
constexpr DWORD ANTIALIASED_QUALITY = 4;
constexpr DWORD DEFAULT_PITCH = 0;
constexpr DWORD FF_DONTCARE = 0;

// Creates a font object for the request; never fails (a face the system lacks is replaced by its
// nearest match, and a font that no face backs converts to empty glyphs). Free with DeleteObject.
HFONT CreateFontIndirectA(const LOGFONTA* request);
HFONT CreateFontA(int height, int width, int escapement, int orientation, int weight, DWORD italic,
                  DWORD underline, DWORD strikeOut, DWORD charSet, DWORD outPrecision,
                  DWORD clipPrecision, DWORD quality, DWORD pitchAndFamily, const char* faceName);
// Makes the font the one that the device context's font conversions use; returns the one that
// was selected before (null at first).
HGDIOBJ SelectObject(HDC dc, HGDIOBJ font);
BOOL DeleteObject(HGDIOBJ font);

// Bitmap glyphs: list base + i draws the glyph of code first + i with glBitmap at the raster
// position and moves the raster position by the glyph's advance.
BOOL wglUseFontBitmapsA(HDC dc, DWORD first, DWORD count, DWORD listBase);

struct POINTFLOAT {
  FLOAT x, y;
};
// Metrics of one outline glyph, in em units.
struct GLYPHMETRICSFLOAT {
  FLOAT gmfBlackBoxX, gmfBlackBoxY;
  POINTFLOAT gmfptGlyphOrigin;
  FLOAT gmfCellIncX, gmfCellIncY;
};

constexpr int WGL_FONT_LINES = 0;
constexpr int WGL_FONT_POLYGONS = 1;

// Outline glyphs, one em to one unit: list base + i draws the glyph of code first + i and ends
// with a translation by its advance. Polygons are solid, extruded `extrusion` units towards -z;
// lines are the glyph's contours at z = 0. A deviation of 0 flattens curves to one design unit.
// `metrics`, when not null, receives `count` records.
BOOL wglUseFontOutlinesA(HDC dc, DWORD first, DWORD count, DWORD listBase, FLOAT deviation,
                         FLOAT extrusion, int format, GLYPHMETRICSFLOAT* metrics);

#pragma GCC visibility pop
