// Texture images: BMP and JPEG files read into RGBA pixel buffers for OpenGL.
#pragma once

#include "platform/Api.h"

#include <cstdint>
#include <string>

#pragma GCC visibility push(default)

// A texture of more pixels than this is refused before anything is allocated for it: its buffer
// takes 4 bytes a pixel (256 MiB at the budget), and the mipmaps built from it and the driver's
// copy of them as much again each. A 6000 x 4000 photo takes 24 million.
constexpr std::int64_t TexturePixelBudget = std::int64_t{1} << 26;

// Reads the image file fileName: a JPEG picture when its extension is ".jpg", ".jpe" or ".jpeg"
// (case-sensitive), a bitmap otherwise. Returns width x height 32-bit pixels, bytes red, green,
// blue, 255 in memory order, top row first, allocated with new[]; the caller frees it with
// delete[]. A file that cannot be loaded is reported in a message and gives nullptr, and then
// width and height are not written; so is a picture beyond TexturePixelBudget, or wider or
// taller than the current OpenGL context can hold in a texture.
unsigned int* LoadTextureImage(const std::string& fileName, int& width, int& height);

#pragma GCC visibility pop
