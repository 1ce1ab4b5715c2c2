/*
 * Keeps what pictures of every format share: the encoded bytes, the dimensions and the size
 * limits. Both loaders drop the old picture, store the new bytes, then call ReadHeader, which
 * parses them and passes the dimensions to SetSize.
 */
#include "platform/Graphics.h"

#include "platform/images/PictureFile.h"

#include <cstring>

using namespace widokan;

void CheckPictureSize(std::int64_t width, std::int64_t height) {
  if (width <= 0) throw Exception("a width of " + std::to_string(width) + " pixels is not valid");
  if (height <= 0)
    throw Exception("a height of " + std::to_string(height) + " pixels is not valid");
  const std::string size = "a " + std::to_string(width) + " x " + std::to_string(height);
  if (width > MaxPictureSide || height > MaxPictureSide)
    throw Exception(size + " picture is too large: at most " + std::to_string(MaxPictureSide) +
                    " pixels a side are supported");
  // Multiplied only once both sides are within MaxPictureSide, which bounds the product.
  if (width * height > MaxPicturePixels)
    throw Exception(size + " picture is too large: at most " + std::to_string(MaxPicturePixels) +
                    " pixels are supported");
}

std::string OutOfMemoryReason(std::int64_t width, std::int64_t height) {
  return "not enough memory for a " + std::to_string(width) + " x " + std::to_string(height) +
         " picture";
}

void TGraphic::LoadFromFile(const std::string& fileName) {
  Clear();
  PictureFile file(fileName);
  // Left uninitialised: the read fills it at once.
  auto data = std::make_unique_for_overwrite<BYTE[]>(file.Size());
  file.Read(data.get(), file.Size());
  // Stored before ReadHeader, which reads the bytes through Data() and Size(). If it throws before
  // SetSize, the width stays 0 and CheckTarget refuses to draw.
  data_ = std::move(data);
  size_ = file.Size();
  ReadHeader();
}

void TGraphic::LoadFromMemory(const void* data, std::size_t size) {
  Clear();
  auto copy = std::make_unique_for_overwrite<BYTE[]>(size);
  // An empty input may come with a null pointer, which memcpy must not get even for 0 bytes.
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
  CheckPictureSize(width, height);
  width_ = width;
  height_ = height;
}

void TGraphic::CheckTarget(const TPixelBuffer& target) const {
  // Width 0 means no picture is loaded, since SetSize rejects zero sides.
  if (width_ == 0 || !target.Pixels || target.Width != width_ || target.Height != height_)
    throw Exception("the draw target does not match the picture size");
}
