#include "Graphics.h"

#include <cstring>
#include <fstream>

namespace {

// No valid picture file comes near this size; a larger one is refused before it is read.
constexpr std::streamoff MaxFileSize = std::streamoff{1} << 31;

} // namespace

void TGraphic::LoadFromFile(const std::string& fileName) {
  std::ifstream file(fileName, std::ios::binary);
  if (!file) throw Exception("Cannot open " + fileName);
  file.seekg(0, std::ios::end);
  const std::streamoff size = file.tellg();
  if (size < 0 || size > MaxFileSize) throw Exception("Cannot read " + fileName);
  file.seekg(0, std::ios::beg);
  // Left uninitialised: the read fills it at once.
  auto data = std::make_unique_for_overwrite<BYTE[]>(static_cast<std::size_t>(size));
  file.read(reinterpret_cast<char*>(data.get()), size);
  if (!file || file.gcount() != size) throw Exception("Cannot read " + fileName);
  data_ = std::move(data);
  size_ = static_cast<std::size_t>(size);
  width_ = height_ = 0;
  ReadHeader();
}

void TGraphic::LoadFromMemory(const void* data, std::size_t size) {
  auto copy = std::make_unique_for_overwrite<BYTE[]>(size);
  if (size > 0) std::memcpy(copy.get(), data, size);
  data_ = std::move(copy);
  size_ = size;
  width_ = height_ = 0;
  ReadHeader();
}

void TGraphic::SetSize(int width, int height) {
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
