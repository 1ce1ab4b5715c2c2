// The platform's picture classes: Windows and OS/2 bitmaps (TBitmap) and JPEG pictures
// (TJPEGImage). A picture is read in two steps: LoadFromFile reads the file and checks its
// headers, Draw decodes the pixels. Draw writes each pixel once, straight into a caller's RGBA
// buffer, so a large picture costs no intermediate copy.
#pragma once

#include "Api.h"

#include "Objects.h"
#include "Types.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#pragma GCC visibility push(default)

// Pictures beyond these sizes are refused as damaged.
constexpr int MaxPictureSide = 32768;
constexpr std::int64_t MaxPicturePixels = std::int64_t{1} << 28;

// Throws Exception saying what is wrong when a picture of this size is empty or too large.
void CheckPictureSize(std::int64_t width, std::int64_t height);
// The reason given when there is not enough memory for a picture of this size.
std::string OutOfMemoryReason(std::int64_t width, std::int64_t height);

// Where Draw puts a picture: Width x Height 32-bit words, row 0 the top row of the upright
// picture, rows without gaps; each word holds the bytes red, green, blue, 255 in memory order.
struct TPixelBuffer {
  DWORD* Pixels = nullptr;
  int Width = 0;
  int Height = 0;
};

// The messages of the Exceptions thrown below are reasons for a user, to follow the file name:
// no final full stop, and without the name itself. Our own start in lower case; libjpeg's, passed
// on as it words them, may start with a capital.
class TGraphic : public TObject {
public:
  // Reads the file and checks its headers. Throws Exception when the file cannot be read or is
  // not a valid picture of this kind.
  virtual void LoadFromFile(const std::string& fileName);
  // The same for a picture held in memory; the bytes are copied.
  void LoadFromMemory(const void* data, std::size_t size);

  int Width() const { return width_; }
  int Height() const { return height_; }

  // Decodes the loaded picture into target, which must be Width() x Height(). Throws Exception
  // when the pixel data is damaged; target may then hold a partial picture.
  virtual void Draw(const TPixelBuffer& target) = 0;

protected:
  // Parses and checks the headers of Data() and sets the size; throws Exception when invalid.
  virtual void ReadHeader() = 0;
  const BYTE* Data() const { return data_.get(); }
  std::size_t Size() const { return size_; }
  void SetSize(int width, int height);
  void CheckTarget(const TPixelBuffer& target) const;
  // Drops any picture held, so that a failed load leaves no stale size.
  void Clear();

private:
  std::unique_ptr<BYTE[]> data_;
  std::size_t size_ = 0;
  int width_ = 0, height_ = 0;
};

// A device-independent bitmap: file header with the OS/2 1.x (12-byte), OS/2 2.x (16 or
// 64-byte) or Windows (40, 52, 56, 108, 124-byte) header; 1, 4 or 8 bits per pixel with a
// palette, uncompressed or RLE; 16 or 32 bits with or without bit fields; 24 bits.
class TBitmap : public TGraphic {
public:
  TBitmap();
  ~TBitmap() override;
  // Reads the headers only; Draw streams uncompressed pixel rows from the file.
  void LoadFromFile(const std::string& fileName) override;
  void Draw(const TPixelBuffer& target) override;

  struct Layout;

protected:
  void ReadHeader() override;

private:
  std::unique_ptr<Layout> layout_;
};

// A JPEG picture, decoded by libjpeg at full size with the floating-point inverse DCT.
class TJPEGImage : public TGraphic {
public:
  void Draw(const TPixelBuffer& target) override;

protected:
  void ReadHeader() override;
};

#pragma GCC visibility pop
