// Texture images: BMP and JPEG files read into RGBA pixel buffers for OpenGL.
#pragma once

#include "platform/Api.h"

#include <string>

#pragma GCC visibility push(default)

// Reads the image file fileName: a JPEG picture when its extension is ".jpg", ".jpe" or ".jpeg"
// (case-sensitive), a bitmap otherwise. Returns width x height 32-bit pixels, bytes red, green,
// blue, 255 in memory order, top row first, allocated with new[]; the caller frees it with
// delete[]. A file that cannot be loaded is reported in a message and gives nullptr, and then
// width and height are not written.
unsigned int* LoadTextureImage(const std::string& fileName, int& width, int& height);

#pragma GCC visibility pop
