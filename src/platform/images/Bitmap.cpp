// Device-independent bitmap reader, written for hostile input: every field, offset, count and
// run is checked against the file before it is used, and sizes are computed in 64 bits.
#include "platform/Graphics.h"

#include "platform/images/PictureFile.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdio>
#include <string>
#include <vector>

using namespace widokan;

namespace {

// Compression codes of the Windows headers.
constexpr DWORD BI_RGB = 0;
constexpr DWORD BI_RLE8 = 1;
constexpr DWORD BI_RLE4 = 2;
constexpr DWORD BI_BITFIELDS = 3;
constexpr DWORD BI_ALPHABITFIELDS = 6;

constexpr std::size_t FileHeaderSize = 14;
// Headers, masks and the largest palette that is stored all lie within this many bytes.
constexpr std::size_t MaxHeaderBytes = FileHeaderSize + 124 + 16 + 256 * 4;
// Uncompressed rows are read from a file in chunks of about this size.
constexpr std::size_t ChunkBytes = std::size_t{1} << 18;

[[noreturn]] void Fail(const std::string& why) { throw Exception(why); }

std::string Number(std::uint64_t value) { return std::to_string(value); }

std::string BitsPerPixel(unsigned bits) {
  return Number(bits) + (bits == 1 ? " bit per pixel" : " bits per pixel");
}

std::string Hex(DWORD value) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(value));
  return text;
}

constexpr const char* TruncatedRle = "the file ends inside the compressed pixel data";

WORD U16(const BYTE* p) { return static_cast<WORD>(p[0] | p[1] << 8); }
DWORD U32(const BYTE* p) {
  return DWORD{p[0]} | DWORD{p[1]} << 8 | DWORD{p[2]} << 16 | DWORD{p[3]} << 24;
}

// A word whose bytes in memory are red, green, blue, 255.
constexpr DWORD PackRgba(DWORD r, DWORD g, DWORD b) {
  if constexpr (std::endian::native == std::endian::little)
    return r | g << 8 | b << 16 | 0xFF000000u;
  else
    return r << 24 | g << 16 | b << 8 | 0xFFu;
}

bool KnownHeaderSize(DWORD size) {
  switch (size) {
  case 12: // OS/2 1.x
  case 16: // OS/2 2.x, short form
  case 40:
  case 52:
  case 56:
  case 64: // OS/2 2.x
  case 108:
  case 124: return true;
  default: return false;
  }
}

// One colour channel of a 16 or 32-bit pixel, given by a contiguous bit mask, scaled to 8 bits
// with rounding so that the channel's maximum gives 255.
class Channel {
public:
  Channel() = default;
  explicit Channel(DWORD mask) : mask_(mask) {
    if (mask == 0) return;
    shift_ = std::countr_zero(mask);
    max_ = mask >> shift_;
    if ((max_ & (max_ + 1)) != 0) Fail("the colour mask " + Hex(mask) + " is not contiguous");
    if (max_ > 0xFFFF) return;
    scale_.resize(max_ + 1);
    for (DWORD v = 0; v <= max_; ++v)
      scale_[v] = Scale(v);
  }
  DWORD operator()(DWORD pixel) const {
    if (mask_ == 0) return 0;
    const DWORD v = (pixel & mask_) >> shift_;
    return scale_.empty() ? Scale(v) : scale_[v];
  }
  DWORD Mask() const { return mask_; }

private:
  BYTE Scale(DWORD v) const {
    return static_cast<BYTE>((std::uint64_t{v} * 255 + max_ / 2) / max_);
  }
  DWORD mask_ = 0;
  int shift_ = 0;
  DWORD max_ = 0;
  std::vector<BYTE> scale_;
};

// The byte of a 32-bit little-endian pixel that a mask selects, or -1 when the mask is not
// exactly one whole byte.
int ByteOf(DWORD mask) {
  for (int i = 0; i < 4; ++i)
    if (mask == DWORD{0xFF} << (8 * i)) return i;
  return -1;
}

} // namespace

struct TBitmap::Layout {
  enum class Encoding { Indexed, Rle8, Rle4, Masked16, Masked32, Bytes32, Bgr24 };
  Encoding encoding = Encoding::Indexed;
  int width = 0, height = 0;
  int bitCount = 0;
  bool topDown = false;
  std::size_t pixelOffset = 0; // of the pixel data in the file
  std::size_t stride = 0;      // bytes per stored row, padding included
  std::array<DWORD, 256> palette{};
  unsigned paletteSize = 0;
  std::array<Channel, 3> channels;   // red, green, blue of 16 and 32-bit pixels
  std::array<int, 3> bytes{};        // byte of red, green, blue in a Bytes32 pixel
  std::unique_ptr<PictureFile> file; // where uncompressed rows are read from, if not memory

  bool Compressed() const { return encoding == Encoding::Rle8 || encoding == Encoding::Rle4; }

  DWORD Colour(unsigned index) const {
    if (index >= paletteSize)
      Fail("palette index " + Number(index) + " is outside the " + Number(paletteSize) +
           "-colour palette");
    return palette[index];
  }
};

namespace {

using Layout = TBitmap::Layout;

// The fields of whichever information header the file has, widened to one form.
struct InfoHeader {
  DWORD size = 0;
  std::int64_t width = 0, height = 0;
  WORD planes = 0, bitCount = 0;
  DWORD compression = BI_RGB;
  DWORD colorsUsed = 0;
  bool os2 = false; // OS/2 2.x: compression codes 3 and 4 mean Huffman and RLE24 there
};

InfoHeader ParseInfoHeader(const BYTE* h, DWORD size) {
  InfoHeader info;
  info.size = size;
  if (size == 12) {
    info.width = U16(h + 4);
    info.height = U16(h + 6);
    info.planes = U16(h + 8);
    info.bitCount = U16(h + 10);
    return info;
  }
  info.os2 = size == 16 || size == 64;
  info.width = static_cast<std::int32_t>(U32(h + 4));
  info.height = static_cast<std::int32_t>(U32(h + 8));
  info.planes = U16(h + 12);
  info.bitCount = U16(h + 14);
  if (size >= 40) {
    info.compression = U32(h + 16);
    info.colorsUsed = U32(h + 32);
  }
  return info;
}

std::string CompressionName(const InfoHeader& info) {
  switch (info.compression) {
  case BI_RLE8: return "RLE8 compression";
  case BI_RLE4: return "RLE4 compression";
  case BI_BITFIELDS: return info.os2 ? "Huffman compression" : "bit-field compression";
  case 4: return info.os2 ? "RLE24 compression" : "JPEG compression";
  case 5: return "PNG compression";
  default: return "compression type " + Number(info.compression);
  }
}

Layout::Encoding ChooseEncoding(const InfoHeader& info) {
  using E = Layout::Encoding;
  const bool masks =
      !info.os2 && (info.compression == BI_BITFIELDS || info.compression == BI_ALPHABITFIELDS);
  switch (info.bitCount) {
  case 1:
  case 4:
  case 8:
    if (info.compression == BI_RGB) return E::Indexed;
    if (info.compression == BI_RLE8 && info.bitCount == 8) return E::Rle8;
    if (info.compression == BI_RLE4 && info.bitCount == 4) return E::Rle4;
    break;
  case 16:
    if (info.compression == BI_RGB || masks) return E::Masked16;
    break;
  case 24:
    if (info.compression == BI_RGB) return E::Bgr24;
    break;
  case 32:
    if (info.compression == BI_RGB || masks) return E::Masked32;
    break;
  default: Fail(BitsPerPixel(info.bitCount) + " is not supported");
  }
  Fail(CompressionName(info) + " with " + BitsPerPixel(info.bitCount) + " is not supported");
}

// Sets the channels from the file's masks, or the defaults of the bit count.
void ReadMasks(Layout& layout, const InfoHeader& info, const BYTE* masks) {
  std::array<DWORD, 3> m{};
  if (masks)
    m = {U32(masks), U32(masks + 4), U32(masks + 8)};
  else if (layout.bitCount == 16)
    m = {0x7C00, 0x03E0, 0x001F};
  else
    m = {0xFF0000, 0x00FF00, 0x0000FF};
  for (int i = 0; i < 3; ++i) {
    if (info.bitCount == 16 && (m[i] >> 16) != 0)
      Fail("the colour mask " + Hex(m[i]) + " does not fit in a 16-bit pixel");
    layout.channels[i] = Channel(m[i]);
  }
  if (layout.bitCount != 32) return;
  const std::array<int, 3> bytes = {ByteOf(m[0]), ByteOf(m[1]), ByteOf(m[2])};
  if (std::ranges::all_of(bytes, [](int b) { return b >= 0; })) {
    layout.encoding = Layout::Encoding::Bytes32;
    layout.bytes = bytes;
  }
}

// Parses the headers of a file of n bytes whose first min(n, MaxHeaderBytes) bytes are at d.
std::unique_ptr<Layout> ParseLayout(const BYTE* d, std::size_t n) {
  if (n == 0) Fail("the file is empty");
  if (n < 2 || d[0] != 'B' || d[1] != 'M') Fail("not a bitmap file: it does not start with BM");
  if (n < FileHeaderSize + 4) Fail("the file ends inside the bitmap header");
  const DWORD offBits = U32(d + 10);
  const DWORD headerSize = U32(d + FileHeaderSize);
  if (!KnownHeaderSize(headerSize))
    Fail("a bitmap header of " + Number(headerSize) + " bytes is not supported");
  if (n < FileHeaderSize + headerSize) Fail("the file ends inside the bitmap header");
  const InfoHeader info = ParseInfoHeader(d + FileHeaderSize, headerSize);

  if (info.planes != 1)
    Fail("a plane count of " + Number(info.planes) + " is not valid: it must be 1");
  auto layout = std::make_unique<Layout>();
  layout->bitCount = info.bitCount;
  layout->encoding = ChooseEncoding(info);
  layout->topDown = info.height < 0;
  const std::int64_t width = info.width, height = layout->topDown ? -info.height : info.height;
  CheckPictureSize(width, height);
  layout->width = static_cast<int>(width);
  layout->height = static_cast<int>(height);

  // Bit-field masks follow a 40-byte header and are part of the larger ones.
  std::uint64_t tableStart = FileHeaderSize + headerSize;
  const BYTE* masks = nullptr;
  if (layout->encoding == Layout::Encoding::Masked16 ||
      layout->encoding == Layout::Encoding::Masked32) {
    if (info.compression != BI_RGB) {
      if (headerSize == 40) {
        const std::uint64_t maskBytes = info.compression == BI_ALPHABITFIELDS ? 16 : 12;
        if (n < tableStart + maskBytes) Fail("the file ends inside the colour masks");
        masks = d + tableStart;
        tableStart += maskBytes;
      } else {
        masks = d + FileHeaderSize + 40;
      }
    }
    ReadMasks(*layout, info, masks);
  }

  // The palette: the colours used, or all the bit count allows; never past the pixel data.
  const std::uint64_t entrySize = headerSize == 12 ? 3 : 4;
  std::uint64_t entries = info.colorsUsed;
  if (info.bitCount <= 8) {
    if (entries == 0) entries = std::uint64_t{1} << info.bitCount;
    if (offBits >= tableStart) entries = std::min(entries, (offBits - tableStart) / entrySize);
    const std::uint64_t stored = std::min<std::uint64_t>(entries, 1u << info.bitCount);
    if (stored == 0) Fail("the palette is empty: the pixel data starts right after the header");
    if (n < tableStart + stored * entrySize) Fail("the file ends inside the palette");
    for (std::uint64_t i = 0; i < stored; ++i) {
      const BYTE* e = d + tableStart + i * entrySize;
      layout->palette[i] = PackRgba(e[2], e[1], e[0]);
    }
    layout->paletteSize = static_cast<unsigned>(stored);
  }

  const std::uint64_t pixelOffset = offBits != 0 ? offBits : tableStart + entries * entrySize;
  if (pixelOffset < FileHeaderSize + headerSize)
    Fail("the pixel data offset " + Number(pixelOffset) + " lies inside the header");
  if (pixelOffset > n)
    Fail("the pixel data offset " + Number(pixelOffset) + " lies past the end of the file");
  layout->pixelOffset = static_cast<std::size_t>(pixelOffset);

  const std::uint64_t rowBits = static_cast<std::uint64_t>(width) * info.bitCount;
  layout->stride = static_cast<std::size_t>((rowBits + 31) / 32 * 4);
  if (!layout->Compressed()) {
    const std::uint64_t needed = (height - 1) * layout->stride + (rowBits + 7) / 8;
    if (n - pixelOffset < needed) Fail("the file ends inside the pixel data");
  }
  return layout;
}

} // namespace

TBitmap::TBitmap() = default;
TBitmap::~TBitmap() = default;

void TBitmap::LoadFromFile(const std::string& fileName) {
  Clear();
  layout_.reset();
  auto file = std::make_unique<PictureFile>(fileName);
  std::array<BYTE, MaxHeaderBytes> head;
  const std::size_t headSize = std::min(file->Size(), head.size());
  file->Read(head.data(), headSize);
  auto layout = ParseLayout(head.data(), file->Size());
  // RLE data is read whole: how far it reaches is known only by decoding it.
  if (layout->Compressed()) return TGraphic::LoadFromFile(fileName);
  SetSize(layout->width, layout->height);
  layout->file = std::move(file);
  layout_ = std::move(layout);
}

namespace {

template <int Bits> void IndexedRow(const BYTE* src, DWORD* out, int width, const Layout& l) {
  for (int x = 0; x < width; ++x) {
    unsigned index;
    if constexpr (Bits == 8)
      index = src[x];
    else if constexpr (Bits == 4)
      index = (src[x >> 1] >> ((~x & 1) << 2)) & 0xF;
    else
      index = (src[x >> 3] >> (7 - (x & 7))) & 1;
    out[x] = l.Colour(index);
  }
}

template <int Bytes> void MaskedRow(const BYTE* src, DWORD* out, int width, const Layout& l) {
  const auto& [r, g, b] = l.channels;
  for (int x = 0; x < width; ++x, src += Bytes) {
    const DWORD v = Bytes == 2 ? U16(src) : U32(src);
    out[x] = PackRgba(r(v), g(v), b(v));
  }
}

void Bytes32Row(const BYTE* src, DWORD* out, int width, const Layout& l) {
  const auto [r, g, b] = l.bytes;
  if (r == 2 && g == 1 && b == 0) { // the usual blue, green, red, unused order
    for (int x = 0; x < width; ++x, src += 4)
      out[x] = PackRgba(src[2], src[1], src[0]);
    return;
  }
  for (int x = 0; x < width; ++x, src += 4)
    out[x] = PackRgba(src[r], src[g], src[b]);
}

void Bgr24Row(const BYTE* src, DWORD* out, int width, const Layout&) {
  for (int x = 0; x < width; ++x, src += 3)
    out[x] = PackRgba(src[2], src[1], src[0]);
}

using RowDecoder = void (*)(const BYTE*, DWORD*, int, const Layout&);

RowDecoder RowDecoderFor(const Layout& l) {
  using E = Layout::Encoding;
  switch (l.encoding) {
  case E::Indexed:
    return l.bitCount == 8 ? IndexedRow<8> : l.bitCount == 4 ? IndexedRow<4> : IndexedRow<1>;
  case E::Masked16: return MaskedRow<2>;
  case E::Masked32: return MaskedRow<4>;
  case E::Bytes32: return Bytes32Row;
  case E::Bgr24: return Bgr24Row;
  default: return nullptr;
  }
}

// Decodes RLE8 and RLE4 data. Pixels that end-of-line, end-of-bitmap and delta codes skip take
// palette colour 0. A run may reach into the row's padding, as some encoders write whole padded
// rows; those pixels are dropped. A run or delta past the padded row or the picture is an error.
// With a target without pixels it only checks the data and counts the pixels its runs set.
class RleDecoder {
public:
  RleDecoder(const Layout& layout, const TPixelBuffer& target, const BYTE* data, std::size_t size)
      : l_(layout), t_(target), data_(data), size_(size),
        nibbles_(layout.encoding == Layout::Encoding::Rle4),
        paddedWidth_(static_cast<int>(layout.stride * 8 / static_cast<unsigned>(layout.bitCount))) {
  }

  // Returns the number of pixels inside the picture that runs and literals set.
  std::uint64_t Run() {
    std::size_t p = 0;
    for (;;) {
      if (size_ - p < 2) {
        if (y_ >= t_.Height || (y_ == t_.Height - 1 && x_ >= t_.Width)) return set_;
        Fail(TruncatedRle);
      }
      const BYTE count = data_[p], code = data_[p + 1];
      p += 2;
      if (count > 0) {
        Repeat(count, code);
      } else if (code == 0) { // end of line
        if (y_ >= t_.Height) Fail("the compressed pixel data has more rows than the picture");
        SkipTo(0, y_ + 1);
      } else if (code == 1) { // end of bitmap
        SkipTo(0, t_.Height);
        return set_;
      } else if (code == 2) { // delta
        if (size_ - p < 2) Fail(TruncatedRle);
        const int toX = x_ + data_[p], toY = y_ + data_[p + 1];
        p += 2;
        if (toX > paddedWidth_ || toY >= t_.Height)
          Fail("an RLE delta moves past the edge of the picture");
        SkipTo(toX, toY);
      } else {
        p = Literal(code, p);
      }
    }
  }

private:
  DWORD* Row(int y) const {
    const int row = l_.topDown ? y : t_.Height - 1 - y;
    return t_.Pixels + static_cast<std::size_t>(row) * static_cast<std::size_t>(t_.Width);
  }

  // Starts a run of count pixels; returns how many of them lie inside the picture.
  int BeginRun(int count) const {
    if (y_ >= t_.Height || count > paddedWidth_ - x_) Fail("an RLE run goes past the end of a row");
    return std::clamp(t_.Width - x_, 0, count);
  }

  // Fills with colour 0 from the current position up to (toX, toY) in file order.
  void SkipTo(int toX, int toY) {
    if (!t_.Pixels) {
      y_ = toY;
      x_ = toX;
      return;
    }
    const DWORD fill = l_.Colour(0);
    for (; y_ < toY; ++y_, x_ = 0)
      std::fill(Row(y_) + std::min(x_, t_.Width), Row(y_) + t_.Width, fill);
    if (y_ < t_.Height && x_ < t_.Width)
      std::fill(Row(y_) + x_, Row(y_) + std::min(toX, t_.Width), fill);
    x_ = toX;
  }

  void Repeat(int count, BYTE code) {
    const int visible = BeginRun(count);
    x_ += count;
    set_ += static_cast<std::uint64_t>(visible);
    if (!t_.Pixels) {
      l_.Colour(nibbles_ ? code >> 4 : code);
      if (nibbles_ && count > 1) l_.Colour(code & 0xF);
      return;
    }
    DWORD* out = Row(y_) + std::min(x_ - count, t_.Width);
    if (!nibbles_) {
      std::fill_n(out, visible, l_.Colour(code));
      return;
    }
    const DWORD first = l_.Colour(code >> 4);
    const DWORD second = count > 1 ? l_.Colour(code & 0xF) : first;
    for (int i = 0; i < visible; ++i)
      out[i] = (i & 1) ? second : first;
  }

  // An absolute run of count indices, padded to a 16-bit boundary; returns the next position.
  std::size_t Literal(int count, std::size_t p) {
    const std::size_t bytes = nibbles_ ? (count + 1) / 2 : count;
    if (size_ - p < bytes) Fail(TruncatedRle);
    const int visible = BeginRun(count);
    DWORD* out = t_.Pixels ? Row(y_) + std::min(x_, t_.Width) : nullptr;
    x_ += count;
    set_ += static_cast<std::uint64_t>(visible);
    const BYTE* src = data_ + p;
    for (int i = 0; i < count; ++i) {
      const unsigned index = nibbles_ ? (src[i >> 1] >> ((~i & 1) << 2)) & 0xF : src[i];
      const DWORD colour = l_.Colour(index);
      if (out && i < visible) out[i] = colour;
    }
    p += bytes;
    return (bytes & 1) ? std::min(p + 1, size_) : p;
  }

  const Layout& l_;
  const TPixelBuffer& t_;
  const BYTE* data_;
  std::size_t size_;
  bool nibbles_;
  int paddedWidth_;   // pixels in a stored row, padding included
  int x_ = 0, y_ = 0; // position in file order: y_ counts stored rows
  std::uint64_t set_ = 0;
};

// Compressed data may leave most of its picture to the colour that skipped pixels take, so a few
// bytes can declare a picture of gigabytes. A large picture must get at least 1 in
// kLeastSetFraction of its pixels from its data: it then costs in proportion to what the file
// holds, not to what it declares.
constexpr std::uint64_t kFreelySkippedPixels = std::uint64_t{1} << 20;
constexpr std::uint64_t kLeastSetFraction = 64;

void CheckRleCoverage(const Layout& layout, const BYTE* data, std::size_t size) {
  const TPixelBuffer none{nullptr, layout.width, layout.height};
  const std::uint64_t set = RleDecoder(layout, none, data, size).Run();
  const std::uint64_t pixels = std::uint64_t(layout.width) * std::uint64_t(layout.height);
  if (pixels > kFreelySkippedPixels && set * kLeastSetFraction < pixels)
    Fail("the compressed pixel data sets " + Number(set) + " of the " + Number(pixels) +
         " pixels of a " + Number(layout.width) + " x " + Number(layout.height) +
         " picture, too few to stand for it");
}

} // namespace

void TBitmap::ReadHeader() {
  layout_ = ParseLayout(Data(), Size());
  if (layout_->Compressed())
    CheckRleCoverage(*layout_, Data() + layout_->pixelOffset, Size() - layout_->pixelOffset);
  SetSize(layout_->width, layout_->height);
}

void TBitmap::Draw(const TPixelBuffer& target) {
  CheckTarget(target);
  if (!layout_) Fail("no picture is loaded");
  Layout& l = *layout_;
  const RowDecoder decode = RowDecoderFor(l);
  if (!decode) {
    RleDecoder(l, target, Data() + l.pixelOffset, Size() - l.pixelOffset).Run();
    return;
  }
  const auto width = static_cast<std::size_t>(target.Width);
  const std::size_t rowBytes = (width * static_cast<std::size_t>(l.bitCount) + 7) / 8;
  const int rowsPerChunk = static_cast<int>(std::max<std::size_t>(1, ChunkBytes / l.stride));
  std::vector<BYTE> chunk;
  if (l.file) {
    chunk.resize(static_cast<std::size_t>(rowsPerChunk) * l.stride);
    l.file->Seek(l.pixelOffset);
  }
  for (int y0 = 0; y0 < target.Height; y0 += rowsPerChunk) {
    const int rows = std::min(rowsPerChunk, target.Height - y0);
    const BYTE* src = nullptr;
    if (l.file) {
      // The padding of the last row may be missing from the file.
      const bool last = y0 + rows == target.Height;
      l.file->Read(chunk.data(), static_cast<std::size_t>(rows - (last ? 1 : 0)) * l.stride +
                                     (last ? rowBytes : 0));
      src = chunk.data();
    } else {
      src = Data() + l.pixelOffset + static_cast<std::size_t>(y0) * l.stride;
    }
    for (int i = 0; i < rows; ++i) {
      const int y = y0 + i, row = l.topDown ? y : target.Height - 1 - y;
      decode(src + static_cast<std::size_t>(i) * l.stride,
             target.Pixels + static_cast<std::size_t>(row) * width, target.Width, l);
    }
  }
}
