/*
 * Holds a picture's bytes and size for the format classes: both loads here drop the old picture,
 * store the new bytes and only then call ReadHeader, which parses what Data() returns.
 */
#include "Graphics.h"

#include "PictureFile.h"

#include <cstring>

void TGraphic::LoadFromFile(const std::string& fileName) {
  Clear();
  PictureFile file(fileName);
  // Left uninitialised: the read fills it at once.
  auto data = std::make_unique_for_overwrite<BYTE[]>(file.Size());
  file.Read(data.get(), file.Size());
  // Handed over only after a complete read, so a throwing read leaves the picture empty.
  data_ = std::move(data);
  size_ = file.Size();
  ReadHeader();
}

void TGraphic::LoadFromMemory(const void* data, std::size_t size) {
  Clear();
  auto copy = std::make_unique_for_overwrite<BYTE[]>(size);
  if (size > 0) std::memcpy(copy.get(), data, size);
  data_ = std::move(copy);
  size_ = size;
  ReadHeader();
}

void TGraphic::Clear() {
  data_.reset();
  size_ = 0;
  width_ = height_ = 0;
}

void TGraphic::SetSize(int width, int height) {
  // The product is taken in 64 bits: 32768 x 8192 is exactly 2^28 and passes, 32768 x 32768 is
  // refused.
  if (width <= 0 || height <= 0 || width > MaxPictureSide || height > MaxPictureSide ||
      std::int64_t{width} * height > MaxPicturePixels)
    throw Exception("Picture size out of range");
  width_ = width;
  height_ = height;
}

void TGraphic::CheckTarget(const TPixelBuffer& target) const {
  if (width_ == 0 || !target.Pixels || target.Width != width_ || target.Height != height_)
    throw Exception("Draw target does not match the picture");
}
