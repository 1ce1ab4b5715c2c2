// Texture decoding speed: our bitmap and JPEG decoders against well-known decoders on the same
// 4096 x 4096 files, in the same run. Prints the median time of several runs of each and the
// ratio ours / theirs. The input files are generated into a temporary directory.
#include "platform/Graphics.h"

#include <QImage>

#include <jpeglib.h>

#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_BMP
#include <stb/stb_image.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <unistd.h>

namespace fs = std::filesystem;

namespace {

constexpr int Side = 4096;
constexpr int Runs = 7;

using Bytes = std::vector<std::uint8_t>;

// Appends the low 16 bits with the low byte first, as BMP files store numbers: 0x1234 becomes 34
// 12.
void Put16(Bytes& b, std::uint32_t v) {
  b.push_back(static_cast<std::uint8_t>(v));
  b.push_back(static_cast<std::uint8_t>(v >> 8));
}
void Put32(Bytes& b, std::uint32_t v) {
  Put16(b, v & 0xFFFF);
  Put16(b, v >> 16);
}

// Builds the file header and the 40-byte info header, but not the palette: the caller appends
// `colours` entries of four bytes and then the pixels.
Bytes BmpHeaders(int bitCount, std::uint32_t compression, std::uint32_t colours,
                 std::size_t pixelBytes) {
  // The pixels start after both headers and the palette: at 54 without a palette and at 14 + 40 +
  // 256 * 4 = 1078 with 256 colours.
  const std::uint32_t offset = 14 + 40 + colours * 4;
  Bytes b = {'B', 'M'};
  Put32(b, static_cast<std::uint32_t>(offset + pixelBytes));
  Put32(b, 0);
  Put32(b, offset);
  // Header size, width and height. A positive height means that the rows are stored from the
  // bottom up.
  for (std::uint32_t v : {40u, std::uint32_t(Side), std::uint32_t(Side)})
    Put32(b, v);
  Put16(b, 1);
  Put16(b, static_cast<std::uint32_t>(bitCount));
  // Compression, size of the pixel data, horizontal and vertical pixels per metre, colours used,
  // and 0 for the important colours, which means all of them.
  for (std::uint32_t v : {compression, std::uint32_t(pixelBytes), 2835u, 2835u, colours, 0u})
    Put32(b, v);
  return b;
}

// A smooth picture with some noise, so that JPEG has detail to code.
std::uint8_t Sample(int x, int y, int c, std::minstd_rand& noise) {
  // Each channel's gradient spans 0 to 255, as 4095 / 16 = 255 and 8190 / 32 = 255. The noise adds
  // 0 to 23 and the mask wraps the sum, so 255 + 23 = 278 becomes 22.
  const int base = c == 0 ? x / 16 : c == 1 ? y / 16 : (x + y) / 32;
  return static_cast<std::uint8_t>((base + static_cast<int>(noise() % 24)) & 0xFF);
}

void Save(const fs::path& file, const Bytes& bytes) {
  std::ofstream(file, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
}

void WriteBmp24(const fs::path& file) {
  // BMP rows are padded to a multiple of four bytes; 4096 * 3 = 12288 already is one, so no
  // padding is written below.
  const std::size_t stride = Side * 3;
  Bytes b = BmpHeaders(24, 0, 0, stride * Side);
  // The fixed seed gives the same picture in every run of the benchmark.
  std::minstd_rand noise(1);
  // The channels go out from 2 down to 0 because a BMP pixel is stored as blue, green, red.
  for (int y = 0; y < Side; ++y)
    for (int x = 0; x < Side; ++x)
      for (int c = 2; c >= 0; --c)
        b.push_back(Sample(x, y, c, noise));
  Save(file, b);
}

// Rows of runs of random lengths, the short ones gathered into literal runs, as an RLE
// encoder writes them.
void WriteBmpRle8(const fs::path& file) {
  Bytes data;
  std::minstd_rand rng(2);
  for (int y = 0; y < Side; ++y) {
    int x = 0;
    while (x < Side) {
      if (rng() % 3 == 0) {
        // An encoded run is a count and a palette index. Lengths are 3 to 62, cut to what is left
        // of the row, so a run never crosses into the next one.
        const int n = std::min<int>(3 + static_cast<int>(rng() % 60), Side - x);
        data.insert(data.end(), {static_cast<std::uint8_t>(n), static_cast<std::uint8_t>(rng())});
        x += n;
      } else {
        const int n = std::min<int>(3 + static_cast<int>(rng() % 20), Side - x);
        // A literal run needs at least three pixels, since a 0 followed by 0, 1 or 2 is an escape
        // code. Fewer than three arise only at the row's end: at x = 4094 the two remaining pixels
        // become an encoded run, 2 and 7.
        if (n < 3) {
          data.insert(data.end(), {static_cast<std::uint8_t>(n), 7});
        } else {
          data.insert(data.end(), {0, static_cast<std::uint8_t>(n)});
          for (int i = 0; i < n; ++i)
            data.push_back(static_cast<std::uint8_t>(rng()));
          // Literal runs are padded to an even number of bytes: five pixels give 0, 5, five
          // indices and one more 0.
          if (n & 1) data.push_back(0);
        }
        x += n;
      }
    }
    // The pair 0, 0 ends the row; after the last row 0, 1 ends the bitmap.
    data.insert(data.end(), {0, 0});
  }
  data.insert(data.end(), {0, 1});
  // The headers are made last because they hold the size of the encoded data, which is unknown
  // until then. Compression 1 is 8-bit RLE.
  Bytes b = BmpHeaders(8, 1, 256, data.size());
  // Written low byte first, entry 1 is blue 3, green 2, red 1. From entry 86 on, three times the
  // index exceeds a byte and carries into green.
  for (int i = 0; i < 256; ++i)
    Put32(b, static_cast<std::uint32_t>(i * 0x010203));
  b.insert(b.end(), data.begin(), data.end());
  Save(file, b);
}

void WriteJpeg(const fs::path& file, bool progressive) {
  jpeg_compress_struct cinfo{};
  jpeg_error_mgr err{};
  // The error manager must be in place before the compressor is created. The standard one prints a
  // message and exits the program on a fatal error.
  cinfo.err = jpeg_std_error(&err);
  jpeg_create_compress(&cinfo);
  unsigned char* out = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&cinfo, &out, &size);
  cinfo.image_width = cinfo.image_height = Side;
  cinfo.input_components = 3;
  cinfo.in_color_space = JCS_RGB;
  // The defaults depend on the input colour space set above, and they would overwrite the quality
  // and progression chosen below.
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, 90, TRUE);
  if (progressive) jpeg_simple_progression(&cinfo);
  jpeg_start_compress(&cinfo, TRUE);
  std::vector<std::uint8_t> row(Side * 3);
  std::minstd_rand noise(3);
  // jpeg_write_scanlines advances next_scanline, which serves both as the loop counter and as the
  // row's y.
  while (cinfo.next_scanline < cinfo.image_height) {
    for (int x = 0; x < Side; ++x)
      for (int c = 0; c < 3; ++c)
        row[std::size_t(x) * 3 + std::size_t(c)] =
            Sample(x, static_cast<int>(cinfo.next_scanline), c, noise);
    JSAMPROW p = row.data();
    jpeg_write_scanlines(&cinfo, &p, 1);
  }
  jpeg_finish_compress(&cinfo);
  // The library allocates and may move the buffer while it grows, so `out` and `size` are final
  // only after jpeg_finish_compress. The caller has to free it.
  Save(file, Bytes(out, out + size));
  std::free(out);
  jpeg_destroy_compress(&cinfo);
}

// Our decoders, as the texture loader drives them.
template <class Picture> std::unique_ptr<DWORD[]> DecodeOurs(const fs::path& file) {
  Picture picture;
  picture.LoadFromFile(file.string());
  const auto count = static_cast<std::size_t>(picture.Width()) * picture.Height();
  // Left uninitialised on purpose: zeroing 4096 * 4096 * 4 bytes, 64 MiB, would add to the
  // measured time, and the picture is drawn over it.
  auto pixels = std::make_unique_for_overwrite<DWORD[]>(count);
  picture.Draw({pixels.get(), picture.Width(), picture.Height()});
  return pixels;
}

std::unique_ptr<std::uint8_t, void (*)(void*)> DecodeStb(const fs::path& file) {
  int w = 0, h = 0, n = 0;
  // The 4 asks for RGBA whatever the file holds; `n` receives the file's own channel count and is
  // not used. The deleter is the release function that belongs to stb_image.
  return {stbi_load(file.c_str(), &w, &h, &n, 4), stbi_image_free};
}

QImage DecodeQt(const fs::path& file) {
  // RGBA8888 fixes the byte order to red, green, blue, alpha, so SamePixels can compare bytes. The
  // conversion is part of the timed decode.
  return QImage(QString::fromStdString(file.string())).convertToFormat(QImage::Format_RGBA8888);
}

// libjpeg-turbo's own decode to RGB at the loader's settings: full scale, JDCT_FLOAT.
std::vector<std::uint8_t> DecodeLibjpeg(const fs::path& file) {
  // Opened at its end, so the position gives the file's size before rewinding.
  std::ifstream in(file, std::ios::binary | std::ios::ate);
  const auto size = static_cast<std::size_t>(in.tellg());
  in.seekg(0);
  auto data = std::make_unique_for_overwrite<std::uint8_t[]>(size);
  in.read(reinterpret_cast<char*>(data.get()), static_cast<std::streamsize>(size));
  jpeg_decompress_struct cinfo{};
  jpeg_error_mgr err{};
  cinfo.err = jpeg_std_error(&err);
  jpeg_create_decompress(&cinfo);
  jpeg_mem_src(&cinfo, data.get(), static_cast<unsigned long>(size));
  jpeg_read_header(&cinfo, TRUE);
  // These settings come after jpeg_read_header, which fills in defaults, and before
  // jpeg_start_decompress, which fixes them and computes the output size used below.
  cinfo.out_color_space = JCS_RGB;
  cinfo.dct_method = JDCT_FLOAT;
  jpeg_start_decompress(&cinfo);
  std::vector<std::uint8_t> rgb(std::size_t(cinfo.output_width) * cinfo.output_height * 3);
  while (cinfo.output_scanline < cinfo.output_height) {
    JSAMPROW row = rgb.data() + std::size_t(cinfo.output_scanline) * cinfo.output_width * 3;
    jpeg_read_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_decompress(&cinfo);
  jpeg_destroy_decompress(&cinfo);
  return rgb;
}

// Times each run separately and returns the middle one, index 3 of 7, so a single slow run, such
// as the first, does not shift the figure.
double MedianMs(const std::function<void()>& decode) {
  std::vector<double> ms;
  for (int i = 0; i < Runs; ++i) {
    const auto start = std::chrono::steady_clock::now();
    decode();
    ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                     .count());
  }
  std::ranges::sort(ms);
  return ms[ms.size() / 2];
}

// Compares our RGBA words with another decoder's pixels of the given channel count.
bool SamePixels(const DWORD* ours, const std::uint8_t* theirs, int channels) {
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(ours);
  for (std::size_t i = 0; i < std::size_t(Side) * Side; ++i)
    for (int c = 0; c < 3; ++c)
      if (bytes[i * 4 + std::size_t(c)] != theirs[i * std::size_t(channels) + std::size_t(c)])
        return false;
  return true;
}

struct Peer {
  const char* name;
  std::function<void()> decode;
};

// Judges ours against the fastest peer. With ours at 88 ms and peers at 100 and 80 ms, the lines
// show 0.88 and 1.10, and the verdict uses 1.10, which misses a target of 1.0.
void Compare(const char* title, const std::function<void()>& ours, const std::vector<Peer>& peers,
             double target) {
  const double oursMs = MedianMs(ours);
  std::printf("%s\n  ours          %8.1f ms\n", title, oursMs);
  double fastest = 1e300;
  for (const Peer& p : peers) {
    const double ms = MedianMs(p.decode);
    fastest = std::min(fastest, ms);
    std::printf("  %-13s %8.1f ms   ours/theirs %.2f\n", p.name, ms, oursMs / ms);
  }
  std::printf("  against the faster peer: %.2f (target <= %.1f) %s\n\n", oursMs / fastest, target,
              oursMs / fastest <= target ? "met" : "MISSED");
}

} // namespace

int main() {
  // The process id keeps benchmarks that run at the same time out of each other's files.
  const fs::path dir =
      fs::temp_directory_path() / ("widokan-texture-bench-" + std::to_string(getpid()));
  fs::create_directories(dir);
  const fs::path bmp24 = dir / "rgb24.bmp", rle8 = dir / "rle8.bmp",
                 baseline = dir / "baseline.jpg", progressive = dir / "progressive.jpg";
  WriteBmp24(bmp24);
  WriteBmpRle8(rle8);
  WriteJpeg(baseline, false);
  WriteJpeg(progressive, true);
  std::printf("%d x %d pictures, median of %d runs; files in the page cache\n\n", Side, Side, Runs);

  {
    // The pixel check has its own scope, so these large pictures are freed before the timing
    // starts. A mismatch is printed but does not stop the run.
    const auto ours = DecodeOurs<TBitmap>(bmp24);
    const auto stb = DecodeStb(bmp24);
    const QImage qt = DecodeQt(bmp24);
    std::printf("24-bit BMP: same pixels as stb_image %s, as QImage %s\n",
                SamePixels(ours.get(), stb.get(), 4) ? "yes" : "NO",
                SamePixels(ours.get(), qt.constBits(), 4) ? "yes" : "NO");
  }
  Compare(
      "24-bit BMP", [&] { DecodeOurs<TBitmap>(bmp24); },
      {{"stb_image", [&] { DecodeStb(bmp24); }}, {"QImage", [&] { DecodeQt(bmp24); }}}, 1.0);

  {
    const auto ours = DecodeOurs<TBitmap>(rle8);
    // QImage is the only peer here, as stb_image does not decode RLE bitmaps.
    const QImage qt = DecodeQt(rle8);
    std::printf("8-bit RLE BMP: same pixels as QImage %s\n",
                SamePixels(ours.get(), qt.constBits(), 4) ? "yes" : "NO");
  }
  Compare(
      "8-bit RLE BMP", [&] { DecodeOurs<TBitmap>(rle8); }, {{"QImage", [&] { DecodeQt(rle8); }}},
      1.0);

  for (const auto& [title, jpeg] :
       {std::pair{"baseline JPEG", baseline}, std::pair{"progressive JPEG", progressive}}) {
    const auto& file = jpeg; // clang 14 lambdas cannot capture a structured binding
    const auto ours = DecodeOurs<TJPEGImage>(file);
    const auto rgb = DecodeLibjpeg(file);
    std::printf("%s: same pixels as libjpeg-turbo %s\n", title,
                SamePixels(ours.get(), rgb.data(), 3) ? "yes" : "NO");
    Compare(
        title, [&] { DecodeOurs<TJPEGImage>(file); },
        {{"libjpeg-turbo", [&] { DecodeLibjpeg(file); }}}, 1.1);
  }
  std::error_code ignored;
  // The overload with an error code does not throw, so a failed clean-up cannot spoil a finished
  // benchmark.
  fs::remove_all(dir, ignored);
  return 0;
}
