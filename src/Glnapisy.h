// Text in OpenGL: a named system font turned into a block of 256 display lists, one per 8-bit
// character code, and strings drawn through such a block.
//
// Bitmap blocks draw window pixels at the raster position and move it by whole pixels; outline
// blocks draw solid glyphs one em to one unit, extruded 0.2 units towards -z, each list ending
// with the glyph's advance. A block belongs to the caller: glDeleteLists(base, 256) frees it.
// All three operations need a current rendering context.
#pragma once

#include "platform/Api.h"

#include "platform/Types.h"

#include <GL/gl.h>

#include <string>

#pragma GCC visibility push(default)

// The window serves only to get a device context for the conversion. Returns the list base.
GLuint CreateBitmapFont(HWND window, const std::string& faceName, bool bold, bool italic);
GLuint CreateOutlineFont(HWND window, const std::string& faceName, bool bold, bool italic);

// Draws every byte of the text (zero bytes included) through the block in one glCallLists;
// the list base in effect before the call is in effect after it.
void PrintText(const std::string& text, GLuint base);

#pragma GCC visibility pop
