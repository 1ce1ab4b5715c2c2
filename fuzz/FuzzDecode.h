// Runs the picture decoders on bytes from a fuzzer or a corpus file, as the texture loader runs
// them, and checks what a successful decode promises.
#pragma once

#include "platform/Graphics.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

// Larger pictures are only parsed: filling huge buffers would slow the fuzzer down without
// reaching new code.
inline constexpr std::size_t FuzzMaxPixels = std::size_t{1} << 22;

// Decodes data as a Picture; returns true when it decoded. Aborts when a decode that reports
// success left a pixel unwritten (the buffer starts zeroed and every pixel written has alpha 255).
template <class Picture> bool DecodeForFuzzing(const std::uint8_t* data, std::size_t size) {
  Picture picture;
  try {
    picture.LoadFromMemory(data, size);
    const auto count = static_cast<std::size_t>(picture.Width()) * picture.Height();
    if (count > FuzzMaxPixels) return false;
    const auto pixels = std::make_unique<DWORD[]>(count);
    picture.Draw({pixels.get(), picture.Width(), picture.Height()});
    for (std::size_t i = 0; i < count; ++i) {
      const auto* bytes = reinterpret_cast<const BYTE*>(pixels.get() + i);
      if (bytes[3] != 0xFF) std::abort();
    }
    return true;
  } catch (const Exception&) {
    return false;
  }
}
