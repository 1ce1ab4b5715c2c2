// LoadTextureImage on bitmap and JPEG files written by the tests: pixels of every bitmap
// variant, JPEG pixels against an independent decode, the choice of decoder by extension, and
// the failures, each of which must give the one message, no buffer and untouched sizes, and its
// reason in one line on standard error.
#include "BmpWriter.h"
#include "Teksturowanie.h"
#include "TestSupport.h"
#include "platform/Graphics.h"
#include "platform/Wgl.h"

#include <GL/glu.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// A fresh directory for one test's files, removed with everything in it.
class TempDir {
public:
  // mkdtemp replaces the X's inside the buffer it is given, so the pattern is a writable string
  // and holds the real name afterwards. When it fails the constructor throws, the destructor never
  // runs, and there is no folder to remove.
  TempDir() {
    std::string pattern = (fs::temp_directory_path() / "widokan-texture-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
  }
  // The error_code overload keeps a failed removal from throwing; an exception leaving a
  // destructor would end the whole test program.
  ~TempDir() {
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  // Two copies would name one folder, and the first destroyed would delete the other's files.
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  // Returns the path to hand to Load. The name may hold a folder part, as "dir.jpg/picture" does,
  // whose folders are made first. An existing file is replaced, which lets a loop reuse one name.
  // The stream is a temporary, so the file is flushed and closed before the path is returned.
  std::string Write(const std::string& name, const Bytes& bytes) const {
    const fs::path file = path_ / name;
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    return file.string();
  }
  fs::path Path() const { return path_; }

private:
  fs::path path_;
};

// Reads raw bytes with no whitespace skipping or newline conversion; a file that cannot be opened
// gives an empty result.
Bytes ReadFile(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

// Everything one call of LoadTextureImage leaves behind, so that ExpectPixels and ExpectFailure
// can check the result and its side effects together. It owns the pixel buffer, and so can be
// moved but not copied.
struct Texture {
  std::unique_ptr<unsigned int[]> pixels;
  int width = -7, height = -9; // sentinels: a failed load must leave them
  std::vector<TDialogRequest> dialogs;
  std::string errors; // what the load wrote on standard error

  // The bytes of pixel (x, y) of the buffer, y = 0 the top row.
  const std::uint8_t* At(int x, int y) const {
    // The step is taken in whole 32-bit pixels and only then viewed as bytes: in a picture 3 wide,
    // pixel (1, 1) is element 4 and starts at byte 16. The four bytes are read in memory order, so
    // no shifts or byte order come into the checks.
    return reinterpret_cast<const std::uint8_t*>(pixels.get() + y * width + x);
  }
};

// Runs the loader once with its message boxes and standard error captured. The dialog capture must
// exist before the call, and its list is copied out before it goes out of scope. GoogleTest allows
// one capture of standard error at a time, so it is ended right after the call.
Texture Load(const std::string& fileName) {
  DialogCapture capture;
  Texture t;
  testing::internal::CaptureStderr();
  // The sizes go in holding their sentinels, so a loader that writes them before failing is
  // noticed. The array form of unique_ptr takes over the returned buffer, and a null result just
  // leaves it empty.
  t.pixels.reset(LoadTextureImage(fileName, t.width, t.height));
  t.errors = testing::internal::GetCapturedStderr();
  t.dialogs = capture.dialogs;
  return t;
}

// Checks the whole buffer against colours 0xRRGGBB, top row first: bytes R, G, B, 255. Reports
// the first pixel that differs and how many do.
void ExpectPixels(const Texture& t, int width, int height, const std::vector<std::uint32_t>& rgb) {
  // An ASSERT here leaves only this helper: the calling test goes on to its next case. The order
  // matters too, since the loop below may index neither a missing buffer nor a colour list of the
  // wrong length.
  ASSERT_TRUE(t.pixels) << t.errors;
  EXPECT_TRUE(t.dialogs.empty());
  EXPECT_EQ(t.errors, "");
  ASSERT_EQ(t.width, width);
  ASSERT_EQ(t.height, height);
  ASSERT_EQ(rgb.size(), static_cast<std::size_t>(width * height));
  int differing = 0;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const std::uint8_t* p = t.At(x, y);
      const std::uint32_t c = rgb[y * width + x];
      // The top byte of a 0xRRGGBB value is zero, so red needs no mask. For 0x844208 the expected
      // bytes are 132, 66, 8 and 255.
      const std::vector<int> expected{int(c >> 16), int(c >> 8 & 0xFF), int(c & 0xFF), 255};
      if (p[0] == expected[0] && p[1] == expected[1] && p[2] == expected[2] && p[3] == 255)
        continue;
      // Only the first difference is printed in full; a 30000 x 9 picture could otherwise report
      // 270000 of them.
      if (differing++ == 0) {
        EXPECT_EQ((std::vector<int>{p[0], p[1], p[2], p[3]}), expected)
            << "pixel (" << x << ", " << y << ") is the first that differs";
      }
    }
  EXPECT_EQ(differing, 0) << "pixels that differ";
}

// The box names the file only; the reason follows the name, as given, on standard error.
void ExpectFailure(const Texture& t, const std::string& fileName, const std::string& reason) {
  // A failed load must hand back no buffer and must not have written either size: -7 and -9 are
  // the values Texture starts with.
  EXPECT_FALSE(t.pixels);
  EXPECT_EQ(t.width, -7);
  EXPECT_EQ(t.height, -9);
  // Exactly one box is required, and the check must stop here when there is none, because the next
  // line reads the first entry.
  ASSERT_EQ(t.dialogs.size(), 1u);
  EXPECT_EQ(t.dialogs[0].Text, "Brak pliku tekstury " + fileName);
  // The whole captured text is compared, so a second line or a warning from a decoding library
  // fails the check as much as a wrong reason does.
  EXPECT_EQ(t.errors,
            std::string(program_invocation_short_name) + ": " + fileName + ": " + reason + "\n");
}

// Colours as 0xRRGGBB, the form used both for palettes and for expected pixels.
constexpr std::uint32_t R = 0xFF0000, G = 0x00FF00, B = 0x0000FF, W = 0xFFFFFF, K = 0x000000,
                        Grey = 0x808080, C0 = 0x123456; // C0: palette colour 0 of the RLE cases

// A palette of n colours that differ from each other in their red byte up to entry 255. Entry 200
// is red 200, green 55 and blue 1400 mod 256 = 120, that is 0xC83778. An 8-bit index cannot reach
// entries from 256 on; they serve only to make a palette longer than the default.
std::vector<std::uint32_t> Ramp(int n) {
  std::vector<std::uint32_t> p;
  p.reserve(std::size_t(n));
  for (int i = 0; i < n; ++i)
    p.push_back(std::uint32_t(i) << 16 | std::uint32_t(255 - i) << 8 | std::uint32_t(i * 7 & 0xFF));
  return p;
}

// One bitmap to write and what loading it must give. The height here is the positive one expected
// from the loader, while the height inside the file description is negative for a top-down
// picture.
struct BmpCase {
  std::string name;
  BmpFile file;
  int width, height;
  std::vector<std::uint32_t> expected; // top row first
};

// A 24-bit picture whose every pixel tells its column and row apart from any other's.
BmpCase LargePicture(int width, int height, bool topDown) {
  // Red and green take the low eight bits of row and column, and blue takes the next four bits of
  // each. Pixel (300, 259), in hex (0x12C, 0x103), becomes 0x032C11. A row or column read from the
  // wrong place therefore changes the colour even when it is off by exactly 256.
  const auto colour = [](int x, int y) {
    return std::uint32_t(y & 0xFF) << 16 | std::uint32_t(x & 0xFF) << 8 |
           std::uint32_t(y >> 8 & 0xF) << 4 | std::uint32_t(x >> 8 & 0xF);
  };
  BmpCase c{"24-bit " + std::to_string(width) + " x " + std::to_string(height) +
                (topDown ? " top-down" : " bottom-up"),
            {.width = width, .height = topDown ? -height : height},
            width,
            height,
            {}};
  // Rows are padded to a multiple of four bytes: 101 pixels take 303 bytes and are stored in 304,
  // while 30000 pixels take exactly 90000. The resize fills with zeros, which leaves the padding
  // zero.
  const std::size_t stride = (static_cast<std::size_t>(width) * 3 + 3) / 4 * 4;
  c.file.pixels.resize(stride * static_cast<std::size_t>(height));
  for (int y = 0; y < height; ++y) {
    // A bottom-up file of 862 rows keeps picture row 0 as stored row 861; a top-down file keeps it
    // as stored row 0.
    const int stored = topDown ? y : height - 1 - y; // rows as the file keeps them
    std::uint8_t* row = c.file.pixels.data() + stride * static_cast<std::size_t>(stored);
    for (int x = 0; x < width; ++x) {
      const std::uint32_t rgb = colour(x, y);
      // A 24-bit pixel is stored blue first, then green, then red.
      row[3 * x] = static_cast<std::uint8_t>(rgb);
      row[3 * x + 1] = static_cast<std::uint8_t>(rgb >> 8);
      row[3 * x + 2] = static_cast<std::uint8_t>(rgb >> 16);
      // Rows are visited from the top of the picture in both orders, so the expected list is top
      // row first while the stored position alone changes.
      c.expected.push_back(rgb);
    }
  }
  return c;
}

// The table behind EveryVariantGivesItsPixels. Fields a case does not name keep the defaults of
// BmpFile: 24 bits, one row, no compression, a 40-byte header. For uncompressed files the first
// row listed is the bottom one unless the height is negative, so the expected colours often appear
// in swapped order.
std::vector<BmpCase> BmpCases() {
  // Colour 0 is not black, so a skipped pixel can be told from one left at zero. RLE rows count
  // upwards from the bottom: in the case of the delta across rows, 1 1 sets (0, 0) to red, 0 2 1 2
  // moves from (1, 0) to (2, 2), and 1 2 sets green there. That pixel is the last of the top row,
  // hence the expected C0, C0, G.
  const std::vector<std::uint32_t> rle = {C0, R, G, B};
  // Channels narrower than eight bits are scaled to 0..255 and rounded to nearest. In 5-5-5, 16
  // gives 16 * 255 / 31 = 131.6, so 0x84, 8 gives 65.8, so 0x42, and 1 gives 8.2, so 0x08. In
  // 5-6-5, green 32 of 63 gives 129.5, so 0x82, and in 10-10-10, red 512 of 1023 gives 127.6, so
  // 0x80. Cutting the fraction off would miss each of these by one, except for the 8.
  std::vector<BmpCase> cases = {
      {"24-bit bottom-up, padded rows",
       {.width = 3, .height = 2, .pixels = Rows({Bgr({W, K, Grey}), Bgr({R, G, B})})},
       3,
       2,
       {R, G, B, W, K, Grey}},
      {"24-bit top-down",
       {.width = 2, .height = -2, .pixels = Rows({Bgr({R, G}), Bgr({B, W})})},
       2,
       2,
       {R, G, B, W}},
      {"32-bit, alpha bytes dropped",
       {.width = 2, .bitCount = 32, .pixels = {0, 0, 255, 0, 255, 0, 0, 0x80}},
       2,
       1,
       {R, B}},
      {"32-bit bit fields in red, green, blue byte order, 108-byte header",
       {.headerSize = 108,
        .width = 2,
        .bitCount = 32,
        .compression = 3,
        .masks = {0xFF, 0xFF00, 0xFF0000, 0xFF000000},
        .pixels = {255, 0, 0, 7, 1, 2, 3, 0}},
       2,
       1,
       {R, 0x010203}},
      {"32-bit bit fields, alpha in the low byte, 56-byte header",
       {.headerSize = 56,
        .width = 2,
        .bitCount = 32,
        .compression = 3,
        .masks = {0xFF000000, 0xFF0000, 0xFF00, 0xFF},
        .pixels = {9, 0xCC, 0xBB, 0xAA, 0, 255, 0, 0}},
       2,
       1,
       {0xAABBCC, B}},
      {"32-bit 10-10-10 bit fields, 124-byte header",
       {.headerSize = 124,
        .width = 2,
        .bitCount = 32,
        .compression = 3,
        .masks = {0x3FF00000, 0x000FFC00, 0x000003FF, 0xC0000000},
        .pixels = Words32({0x3FF00000 | 512u << 10, 0xC0000000 | 1023})},
       2,
       1,
       {0xFF8000, B}},
      {"16-bit default 5-5-5, channels scaled with rounding",
       {.width = 3,
        .bitCount = 16,
        .pixels = Rows({Words16({0x7C00, 16 << 10 | 8 << 5 | 1, 0x03E0})})},
       3,
       1,
       {R, 0x844208, G}},
      {"16-bit 5-6-5 bit fields after a 40-byte header",
       {.width = 2,
        .height = 2,
        .bitCount = 16,
        .compression = 3,
        .masks = {0xF800, 0x07E0, 0x001F},
        .pixels = Rows({Words16({0x07E0, 0x001F}), Words16({0xF800, 16 << 11 | 32 << 5 | 31})})},
       2,
       2,
       {R, 0x8482FF, G, B}},
      {"16-bit 4-4-4 bit fields, 52-byte header",
       {.headerSize = 52,
        .width = 2,
        .bitCount = 16,
        .compression = 3,
        .masks = {0x0F00, 0x00F0, 0x000F},
        .pixels = Rows({Words16({0x0F00, 0x0888})})},
       2,
       1,
       {R, 0x888888}},
      {"8-bit, colours used 0 means a full palette",
       {.width = 3,
        .height = 2,
        .bitCount = 8,
        .palette = Ramp(256),
        .pixels = Rows({{1, 2, 3}, {0, 200, 255}})},
       3,
       2,
       {Ramp(256)[0], Ramp(256)[200], Ramp(256)[255], Ramp(256)[1], Ramp(256)[2], Ramp(256)[3]}},
      {"8-bit, palette shorter than the default",
       {.width = 3,
        .bitCount = 8,
        .palette = {R, G, B},
        .colorsUsed = 3,
        .pixels = Rows({{2, 0, 1}})},
       3,
       1,
       {B, R, G}},
      {"8-bit, palette longer than the default",
       {.width = 2,
        .bitCount = 8,
        .palette = Ramp(300),
        .colorsUsed = 300,
        .pixels = Rows({{255, 7}})},
       2,
       1,
       {Ramp(256)[255], Ramp(256)[7]}},
      {"4-bit, odd width",
       {.width = 3,
        .bitCount = 4,
        .palette = {K, R, G, B},
        .colorsUsed = 4,
        .pixels = Rows({{0x12, 0x30}})},
       3,
       1,
       {R, G, B}},
      {"1-bit, row crossing a byte",
       {.width = 9,
        .height = 2,
        .bitCount = 1,
        .palette = {K, W},
        .pixels = Rows({{0xFF, 0x00}, {0xA5, 0x80}})},
       9,
       2,
       {W, K, W, K, K, W, K, W, W, W, W, W, W, W, W, W, W, K}},
      {"OS/2 1.x header, 4-bit with 3-byte palette entries",
       {.headerSize = 12,
        .width = 2,
        .height = 2,
        .bitCount = 4,
        .palette = {R, G, B, W, K, K, K, K, K, K, K, K, K, K, K, K},
        .pixels = Rows({{0x01}, {0x23}})},
       2,
       2,
       {B, W, R, G}},
      {"OS/2 1.x header, 24-bit",
       {.headerSize = 12, .width = 1, .height = 2, .pixels = Rows({Bgr({B}), Bgr({R})})},
       1,
       2,
       {R, B}},
      {"OS/2 2.x 64-byte header, 8-bit",
       {.headerSize = 64,
        .width = 2,
        .bitCount = 8,
        .palette = {R, G},
        .colorsUsed = 2,
        .pixels = Rows({{1, 0}})},
       2,
       1,
       {G, R}},
      {"OS/2 2.x 16-byte header, 24-bit",
       {.headerSize = 16, .width = 2, .pixels = Rows({Bgr({G, B})})},
       2,
       1,
       {G, B}},
      // Bottom row: run R R, literal G B R; then a delta over one pixel, run B B and an end of
      // line over two; top row: run G, end of bitmap. Skipped pixels take palette colour 0.
      {"RLE8 runs, literal, delta, end of line, end of bitmap",
       {.width = 5,
        .height = 3,
        .bitCount = 8,
        .compression = 1,
        .palette = rle,
        .colorsUsed = 4,
        .pixels = {2, 1, 0, 3, 2, 3, 1, 0, 0, 0, 0, 2, 1, 0, 2, 3, 0, 0, 1, 2, 0, 1}},
       5,
       3,
       {G, C0, C0, C0, C0, C0, B, B, C0, C0, R, R, G, B, R}},
      {"RLE8 delta across rows",
       {.width = 3,
        .height = 3,
        .bitCount = 8,
        .compression = 1,
        .palette = rle,
        .colorsUsed = 4,
        .pixels = {1, 1, 0, 2, 1, 2, 1, 2, 0, 1}},
       3,
       3,
       {C0, C0, G, C0, C0, C0, R, C0, C0}},
      // Bottom row skipped by an end of line; then R, and a delta from (1, 1) over two columns
      // and one row to (3, 2), G; an end of line, B, a delta from (1, 3) over one column, R.
      {"RLE8 deltas from a later row and column",
       {.width = 4,
        .height = 4,
        .bitCount = 8,
        .compression = 1,
        .palette = rle,
        .colorsUsed = 4,
        .pixels = {0, 0, 1, 1, 0, 2, 2, 1, 1, 2, 0, 0, 1, 3, 0, 2, 1, 0, 1, 1, 0, 1}},
       4,
       4,
       {B, C0, R, C0, C0, C0, C0, G, R, C0, C0, C0, C0, C0, C0, C0}},
      {"RLE4 top-down, a delta from a later row and column",
       {.width = 4,
        .height = -3,
        .bitCount = 4,
        .compression = 2,
        .palette = rle,
        .colorsUsed = 4,
        .pixels = {0, 0, 1, 0x10, 0, 2, 2, 1, 1, 0x20, 0, 1}},
       4,
       3,
       {C0, C0, C0, C0, R, C0, C0, C0, C0, C0, C0, G}},
      {"RLE8 top-down",
       {.width = 2,
        .height = -2,
        .bitCount = 8,
        .compression = 1,
        .palette = rle,
        .colorsUsed = 4,
        .pixels = {2, 1, 0, 0, 1, 3, 0, 1}},
       2,
       2,
       {R, R, B, C0}},
      {"RLE8 runs into the row padding, whose pixels are dropped",
       {.width = 3,
        .height = 2,
        .bitCount = 8,
        .compression = 1,
        .palette = rle,
        .colorsUsed = 4,
        .pixels = {4, 1, 0, 0, 0, 4, 2, 3, 2, 3, 0, 1}},
       3,
       2,
       {G, B, G, R, R, R}},
      // Bottom row: run 1 2 1 2 1; top row: literal 3 1 2, delta over one pixel, run 3, end.
      {"RLE4 runs, literal, delta, end of bitmap",
       {.width = 5,
        .height = 2,
        .bitCount = 4,
        .compression = 2,
        .palette = rle,
        .colorsUsed = 4,
        .pixels = {5, 0x12, 0, 0, 0, 3, 0x31, 0x20, 0, 2, 1, 0, 1, 0x30, 0, 1}},
       5,
       2,
       {B, R, G, C0, B, R, G, R, G, R}},
  };
  // Pictures larger than one read block: rows of 101 pixels (303 bytes and one of padding, 862
  // rows a block), so the row orders meet block boundaries with and without a row to spare; and
  // rows of 90000 bytes, two a block, the last block one row short.
  for (const auto& [width, height] :
       {std::pair{101, 862}, std::pair{101, 863}, std::pair{101, 2 * 862 + 1}, std::pair{30000, 9}})
    for (const bool topDown : {false, true})
      cases.push_back(LargePicture(width, height, topDown));
  // The loop adds eight pictures, four sizes in both row orders. Nine rows at two a block make
  // four full blocks and one single row, and the heights 862, 863 and 1725 end on a block, one row
  // after it, and one row after the second.
  return cases;
}

TEST(TextureBitmap, EveryVariantGivesItsPixels) {
  TempDir dir;
  // Each case overwrites the same file, and the trace names the one that failed. A failed ASSERT
  // inside ExpectPixels does not stop the remaining cases.
  for (const BmpCase& c : BmpCases()) {
    SCOPED_TRACE(c.name);
    ExpectPixels(Load(dir.Write("case.bmp", c.file.Write())), c.width, c.height, c.expected);
  }
}

// The decoder follows the extension alone, case-sensitive; a dot in a folder name is no
// extension.
TEST(TextureBitmap, NamesWithoutBitmapExtensionAreReadAsBitmaps) {
  TempDir dir;
  const Bytes bmp = BmpFile{.width = 2, .pixels = Rows({Bgr({R, B})})}.Write();
  // The names cover no extension, a dot in the folder part only, and two spellings in capitals.
  // Each file holds a valid bitmap, so handing it to the JPEG decoder would make the load fail.
  for (const char* name : {"picture", "dir.jpg/picture", "picture.JPG", "picture.Jpeg"}) {
    SCOPED_TRACE(name);
    ExpectPixels(Load(dir.Write(name, bmp)), 2, 1, {R, B});
  }
}

// --- JPEG -----------------------------------------------------------------------------------

struct Pnm {
  // A decoded reference picture with its channels interleaved: three per pixel for colour, one for
  // grey, and zero when the format was not recognised.
  int width = 0, height = 0, channels = 0;
  Bytes data;
};

// Parses the text header through a stream over the bytes already read, then takes everything after
// it as samples.
Pnm ReadPnm(const fs::path& file) {
  const Bytes bytes = ReadFile(file);
  std::istringstream in(std::string(bytes.begin(), bytes.end()));
  std::string magic;
  int max = 0;
  Pnm p;
  in >> magic >> p.width >> p.height >> max;
  // Exactly one whitespace byte separates the header from the samples. Skipping more would swallow
  // leading samples that happen to equal a space or a newline.
  in.get();
  // djpeg writes P6 for a colour picture and P5 for a grey one; the caller stops on zero.
  p.channels = magic == "P6" ? 3 : magic == "P5" ? 1 : 0;
  const auto offset = static_cast<std::size_t>(in.tellg());
  p.data.assign(bytes.begin() + static_cast<std::ptrdiff_t>(offset), bytes.end());
  return p;
}

// Runs a command through the shell, so callers put quotes around paths. It returns void because
// ASSERT needs that, and a failing command ends only this function: the test is marked failed but
// the caller carries on.
void RunCommand(const std::string& command) {
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
}

// A colourful 45 x 29 picture as PPM: sizes that are no multiple of the MCU.
void WriteSourcePicture(const fs::path& file) {
  std::ofstream out(file, std::ios::binary);
  out << "P6\n45 29\n255\n";
  // Streaming a char writes one raw byte. The ramps reach 255 at the last column and row, and
  // pixel (22, 14) is 127, 127 and 1540 mod 256 = 4. The sizes leave five pixels over a multiple
  // of eight both ways, so blocks at the right and bottom edges are only partly used.
  for (int y = 0; y < 29; ++y)
    for (int x = 0; x < 45; ++x)
      out << char(x * 255 / 44) << char(y * 255 / 28) << char((x * y * 5) & 0xFF);
}

// Writes JPEG files with cjpeg, decodes each with djpeg as the reference, and demands that the
// loader give the very same channel values.
TEST(TextureJpeg, PixelsEqualAnIndependentDecode) {
  TempDir dir;
  const fs::path source = dir.Path() / "source.ppm";
  WriteSourcePicture(source);
  struct JpegCase {
    const char* name;
    const char* options;
  };
  // The files differ in what the decoder has to do: one pass, several progressive scans, a single
  // grey channel, and chroma at half width with restart markers. Their names also cover the
  // extensions jpg, jpe and jpeg, all of which must choose the JPEG decoder.
  for (const JpegCase c : {JpegCase{"baseline.jpg", "-quality 85"},
                           JpegCase{"progressive.jpe", "-quality 85 -progressive"},
                           JpegCase{"grey.jpeg", "-quality 85 -grayscale"},
                           JpegCase{"h2v1.jpg", "-quality 95 -sample 2x1 -restart 1"}}) {
    SCOPED_TRACE(c.name);
    const fs::path jpeg = dir.Path() / c.name, reference = dir.Path() / "reference.pnm";
    RunCommand("cjpeg " + std::string(c.options) + " -outfile '" + jpeg.string() + "' '" +
               source.string() + "'");
    // The comparison allows no tolerance, so the inverse DCT method of the reference matters:
    // another method can round a sample to a neighbouring value and would show up as mismatches.
    RunCommand("djpeg -dct float -outfile '" + reference.string() + "' '" + jpeg.string() + "'");
    const Pnm ref = ReadPnm(reference);
    ASSERT_NE(ref.channels, 0);
    // Guards the indexing below against a reference that is shorter than its header says.
    ASSERT_EQ(ref.data.size(), std::size_t(ref.width * ref.height * ref.channels));

    const Texture t = Load(jpeg.string());
    ASSERT_TRUE(t.pixels);
    EXPECT_TRUE(t.dialogs.empty());
    ASSERT_EQ(t.width, 45);
    ASSERT_EQ(t.height, 29);
    int mismatches = 0;
    for (int i = 0; i < 45 * 29; ++i) {
      // Turns the running index into a position: 46 in a picture 45 wide is pixel (1, 1), whose
      // colour samples start at 46 * 3 = 138 in the reference.
      const std::uint8_t* p = t.At(i % 45, i / 45);
      for (int k = 0; k < 3; ++k) {
        // A grey reference has one sample per pixel, which red, green and blue must all equal.
        const int channel = ref.channels == 3 ? k : 0;
        mismatches +=
            p[k] != ref.data[std::size_t(i) * std::size_t(ref.channels) + std::size_t(channel)];
      }
      // JPEG carries no alpha, so every pixel must come out opaque.
      mismatches += p[3] != 255;
    }
    EXPECT_EQ(mismatches, 0);
  }
}

// Works on its own copy, so a caller can cut the same file many times. The size must not exceed
// the current one, since resize would then append zeros instead of cutting.
Bytes Truncated(Bytes b, std::size_t size) {
  b.resize(size);
  return b;
}

// --- JPEG files cut short -------------------------------------------------------------------

// What decoding a JPEG held in memory gives: its pixels, or the reason it failed.
struct JpegDecode {
  // An empty failure text means success, and after a failure the pixels are empty.
  std::vector<DWORD> pixels;
  std::string failure;
};

// Goes straight to the picture class instead of through LoadTextureImage, which gives the reason
// of a failure as plain text without boxes or standard error. OnlyAFileCutAtItsEndMarkerIsWhole
// calls it once for every possible length of a file.
JpegDecode DecodeJpeg(const Bytes& bytes) {
  JpegDecode d;
  TJPEGImage picture;
  try {
    picture.LoadFromMemory(bytes.data(), bytes.size());
    d.pixels.resize(static_cast<std::size_t>(picture.Width()) * picture.Height());
    picture.Draw({d.pixels.data(), picture.Width(), picture.Height()});
  } catch (const Exception& e) {
    // The exception may come from Draw, after the vector already has its full size; clearing it
    // keeps a half-filled picture from passing as a result.
    d.pixels.clear();
    d.failure = e.Message();
  }
  return d;
}

struct JpegKind {
  // The name doubles as the name of the file written, and the word SCANS in the options stands for
  // the path of the scan script.
  const char* name;
  const char* options;
  bool wholeWithoutEndMarker; // whether a file lacking only its end marker is accepted
};

// The test picture written with cjpeg; the scan script puts each component in a scan of its own.
Bytes MakeJpeg(const TempDir& dir, const JpegKind& kind) {
  const fs::path source = dir.Path() / "source.ppm", jpeg = dir.Path() / kind.name,
                 scans = dir.Path() / "scans.txt";
  WriteSourcePicture(source);
  // One line per component: the first scan holds component 0 alone, then come 1 and 2. The file is
  // written for every kind, but used only where the options ask for it.
  std::ofstream(scans) << "0;\n1;\n2;\n";
  std::string options = kind.options;
  // The script's path is known only once the temporary folder exists, so the table holds a
  // placeholder of five letters that is replaced here.
  if (const auto at = options.find("SCANS"); at != std::string::npos)
    options.replace(at, 5, "'" + scans.string() + "'");
  RunCommand("cjpeg " + options + " -outfile '" + jpeg.string() + "' '" + source.string() + "'");
  return ReadFile(jpeg);
}

// The kinds differ in where a cut can fall: in a single scan, between progressive scans, beside a
// restart marker after every block, or between scans that each hold one component. A progressive
// or multi-scan file cut between scans still has a picture to show, which makes it the easiest to
// accept wrongly.
const JpegKind JpegKinds[] = {
    {"baseline.jpg", "-quality 85", true},
    {"progressive.jpg", "-quality 85 -progressive", true},
    {"grey-progressive.jpg", "-grayscale -progressive", true},
    {"restart-every-block.jpg", "-restart 1b", true},
    {"scan-per-component.jpg", "-scans SCANS", true},
    // The arithmetic decoder reads past its data in any file, so there a missing end marker
    // cannot be told from a cut in the last scan.
    {"arithmetic.jpg", "-arithmetic", false},
};

// A file lacking only its end-of-image marker, or its last byte, is the whole picture, pixel for
// pixel; a file cut anywhere before that is refused, whether the cut falls inside the headers, a
// scan, the last scan or between two scans of a progressive file.
TEST(TextureJpeg, OnlyAFileCutAtItsEndMarkerIsWhole) {
  TempDir dir;
  for (const JpegKind& kind : JpegKinds) {
    SCOPED_TRACE(kind.name);
    const Bytes full = MakeJpeg(dir, kind);
    // The next lines index the last two bytes, which must be the end-of-image marker FF D9; the
    // limit used in the loop counts on the file ending with exactly those.
    ASSERT_GT(full.size(), 2u);
    ASSERT_EQ(full[full.size() - 2], 0xFF);
    ASSERT_EQ(full[full.size() - 1], 0xD9);
    const JpegDecode whole = DecodeJpeg(full);
    ASSERT_EQ(whole.failure, "");
    // Starts at one byte because an empty file fails with a message of its own. The full length is
    // left out, being the reference decoded above.
    for (std::size_t size = 1; size < full.size(); ++size) {
      SCOPED_TRACE("cut to " + std::to_string(size) + " of " + std::to_string(full.size()));
      const JpegDecode cut = DecodeJpeg(Truncated(full, size));
      // For a file of 1000 bytes, lengths 998 and 999 lack only the marker or its second byte and
      // must decode whole; 1 to 997 must be refused. An arithmetic-coded file is refused at every
      // shortened length.
      if (kind.wholeWithoutEndMarker && size >= full.size() - 2) {
        EXPECT_EQ(cut.failure, "");
        // Comparing inside EXPECT_TRUE keeps a failure from printing pixel values.
        EXPECT_TRUE(cut.pixels == whole.pixels);
      } else {
        EXPECT_EQ(cut.failure, "the file ends before the picture is complete");
      }
    }
  }
}

// The loader takes such a file as the whole picture, with no message.
TEST(TextureJpeg, FileWithoutEndMarkerLoads) {
  TempDir dir;
  // One sequential and one progressive file are enough here, since the decoder itself is tried on
  // every kind above; this test adds the path through the loader.
  for (const JpegKind& kind : {JpegKinds[0], JpegKinds[1]}) {
    SCOPED_TRACE(kind.name);
    const Bytes full = MakeJpeg(dir, kind);
    const Texture whole = Load(dir.Write("whole.jpg", full));
    const Texture cut = Load(dir.Write("cut.jpg", Truncated(full, full.size() - 2)));
    ASSERT_TRUE(whole.pixels);
    ASSERT_TRUE(cut.pixels) << cut.errors;
    EXPECT_TRUE(cut.dialogs.empty());
    EXPECT_EQ(cut.errors, "");
    // Both buffers are read for the cut picture's pixel count below, so the sizes have to agree
    // first.
    ASSERT_EQ(cut.width, whole.width);
    ASSERT_EQ(cut.height, whole.height);
    EXPECT_TRUE(std::equal(cut.pixels.get(), cut.pixels.get() + cut.width * cut.height,
                           whole.pixels.get()));
  }
}

// --- failures -------------------------------------------------------------------------------

Bytes ValidBmp() {
  // 78 bytes: 14 of file header, 40 of information header and two rows of 9 bytes padded to 12.
  // The failure cases cut it at 12, inside the first header, at 30, inside the second, and at 74,
  // inside the last row.
  return BmpFile{.width = 3, .height = 2, .pixels = Rows({Bgr({W, K, Grey}), Bgr({R, G, B})})}
      .Write();
}

// An RLE bitmap with the given compressed bytes. Its palette has four colours, so 3 is the highest
// valid index and 4 the first that must be refused. A negative height makes it top-down.
BmpFile Rle8(Bytes data, std::int32_t width = 3, std::int32_t height = 2) {
  return {.width = width,
          .height = height,
          .bitCount = 8,
          .compression = 1,
          .palette = {C0, R, G, B},
          .colorsUsed = 4,
          .pixels = std::move(data)};
}

// Overwrites bytes in place in its own copy and keeps the length, so the patched range must lie
// within the data.
Bytes Patched(Bytes b, std::size_t at, std::initializer_list<std::uint8_t> with) {
  std::copy(with.begin(), with.end(), b.begin() + static_cast<std::ptrdiff_t>(at));
  return b;
}

// Damages a valid file in one way per case, or describes a broken one, and expects the exact
// reason. A new check in a decoder that runs earlier than the old ones can change which reason is
// given.
TEST(TextureFailure, EachGivesTheMessageAndNoBuffer) {
  TempDir dir;
  const fs::path source = dir.Path() / "source.ppm", jpegFile = dir.Path() / "valid.jpg";
  WriteSourcePicture(source);
  RunCommand("cjpeg -outfile '" + jpegFile.string() + "' '" + source.string() + "'");
  const Bytes jpeg = ReadFile(jpegFile);
  // In the frame header, counted from its marker, the sample precision is at offset 4, the height
  // at 5 and the width at 7; the cases below patch the precision and the width there.
  std::size_t sof = 0; // the frame header's marker
  while (sof + 1 < jpeg.size() && !(jpeg[sof] == 0xFF && jpeg[sof + 1] == 0xC0))
    ++sof;
  // When the marker is not found the search stops on the last byte, and this check then ends the
  // test. It also keeps the two patched width bytes inside the file.
  ASSERT_LT(sof + 9, jpeg.size());
  // The search goes on from the frame header, which comes before the scan. With three components
  // the scan header takes 14 bytes with its marker, so a cut at 30 leaves 16 bytes of coded data.
  std::size_t sos = sof; // the scan header's marker: entropy-coded data follows it
  while (sos + 1 < jpeg.size() && !(jpeg[sos] == 0xFF && jpeg[sos + 1] == 0xDA))
    ++sos;
  ASSERT_LT(sos + 40, jpeg.size());

  // The reason is the full text expected after the file name, and the name's extension decides
  // which decoder has to give it.
  struct FailureCase {
    const char* name;
    std::optional<Bytes> content; // none: the file does not exist
    const char* reason;
  };
  constexpr const char* NotBmp = "not a bitmap file: it does not start with BM";
  constexpr const char* InHeader = "the file ends inside the bitmap header";
  constexpr const char* RunPastRow = "an RLE run goes past the end of a row";
  constexpr const char* DeltaPast = "an RLE delta moves past the edge of the picture";
  constexpr const char* InRle = "the file ends inside the compressed pixel data";
  constexpr const char* JpegCut = "the file ends before the picture is complete";
  // A row 3 wide is stored in 4 bytes, and a run of 4 is accepted elsewhere as padding, so the
  // RLE8 cases go to 5: one run of 5, runs of 3 and 2, or a literal of 5. With 4 bits, 9 is one
  // more than the 8 pixels those bytes hold. The 20000 x 20000 picture is within the limit on each
  // side, but its 400000000 pixels exceed the limit on their number. The height INT32_MIN has no
  // positive 32-bit counterpart, yet must be reported as 2147483648.
  const std::vector<FailureCase> cases = {
      {"missing.bmp", std::nullopt, "no such file"},
      {"jpeg-in-capitals.JPG", jpeg, NotBmp},
      {"jpeg-without-extension", jpeg, NotBmp},
      {"folder.jpg/jpeg-in-folder-with-dot", jpeg, NotBmp},
      {"bitmap-named.jpg", ValidBmp(), "Not a JPEG file: starts with 0x42 0x4d"},
      {"empty.bmp", Bytes{}, "the file is empty"},
      {"bad-signature.bmp", Patched(ValidBmp(), 0, {'M', 'B'}), NotBmp},
      {"truncated-file-header.bmp", Truncated(ValidBmp(), 12), InHeader},
      {"truncated-info-header.bmp", Truncated(ValidBmp(), 30), InHeader},
      {"truncated-pixels.bmp", Truncated(ValidBmp(), ValidBmp().size() - 4),
       "the file ends inside the pixel data"},
      {"truncated-palette.bmp",
       Truncated(BmpFile{.bitCount = 8, .palette = Ramp(256), .pixels = {0, 0, 0, 0}}.Write(), 400),
       "the file ends inside the palette"},
      {"truncated-masks.bmp",
       Truncated(
           BmpFile{.bitCount = 16, .compression = 3, .masks = {0xF800, 0x07E0, 0x001F}}.Write(),
           62),
       "the file ends inside the colour masks"},
      {"unknown-header-size.bmp", BmpFile{.headerSize = 20, .pixels = {0, 0, 0, 0}}.Write(),
       "a bitmap header of 20 bytes is not supported"},
      {"pixel-offset-past-end.bmp", BmpFile{.pixels = {0, 0, 0, 0}, .offBits = 4000}.Write(),
       "the pixel data offset 4000 lies past the end of the file"},
      {"pixel-offset-in-header.bmp", BmpFile{.pixels = {0, 0, 0, 0}, .offBits = 10}.Write(),
       "the pixel data offset 10 lies inside the header"},
      {"width-zero.bmp", BmpFile{.width = 0, .pixels = {0, 0, 0, 0}}.Write(),
       "a width of 0 pixels is not valid"},
      {"width-negative.bmp", BmpFile{.width = -3, .pixels = {0, 0, 0, 0}}.Write(),
       "a width of -3 pixels is not valid"},
      {"height-zero.bmp", BmpFile{.height = 0, .pixels = {0, 0, 0, 0}}.Write(),
       "a height of 0 pixels is not valid"},
      {"width-too-large.bmp", BmpFile{.width = 32769, .pixels = Bytes(98308)}.Write(),
       "a 32769 x 1 picture is too large: at most 32768 pixels a side are supported"},
      {"height-too-large.bmp", Rle8({0, 1}, 1, -40000).Write(),
       "a 1 x 40000 picture is too large: at most 32768 pixels a side are supported"},
      {"height-minimum-int.bmp", BmpFile{.height = INT32_MIN, .pixels = {0, 0, 0, 0}}.Write(),
       "a 1 x 2147483648 picture is too large: at most 32768 pixels a side are supported"},
      {"too-many-pixels.bmp", Rle8({0, 1}, 20000, 20000).Write(),
       "a 20000 x 20000 picture is too large: at most 268435456 pixels are supported"},
      {"planes-two.bmp", BmpFile{.planes = 2, .pixels = {0, 0, 0, 0}}.Write(),
       "a plane count of 2 is not valid: it must be 1"},
      {"bit-count-two.bmp", BmpFile{.bitCount = 2, .palette = {R}, .pixels = {0, 0, 0, 0}}.Write(),
       "2 bits per pixel is not supported"},
      {"bit-count-zero.bmp", BmpFile{.bitCount = 0, .pixels = {0, 0, 0, 0}}.Write(),
       "0 bits per pixel is not supported"},
      {"compression-jpeg.bmp", BmpFile{.compression = 4, .pixels = {0, 0, 0, 0}}.Write(),
       "JPEG compression with 24 bits per pixel is not supported"},
      {"compression-unknown.bmp", BmpFile{.compression = 9, .pixels = {0, 0, 0, 0}}.Write(),
       "compression type 9 with 24 bits per pixel is not supported"},
      {"rle8-with-4-bits.bmp",
       BmpFile{.bitCount = 4, .compression = 1, .palette = {R}, .colorsUsed = 1, .pixels = {0, 1}}
           .Write(),
       "RLE8 compression with 4 bits per pixel is not supported"},
      {"bit-fields-with-24-bits.bmp",
       BmpFile{.compression = 3, .masks = {0xFF0000, 0xFF00, 0xFF}, .pixels = {0, 0, 0, 0}}.Write(),
       "bit-field compression with 24 bits per pixel is not supported"},
      {"os2-huffman.bmp",
       BmpFile{.headerSize = 64, .bitCount = 1, .compression = 3, .palette = {K, W}}.Write(),
       "Huffman compression with 1 bit per pixel is not supported"},
      {"mask-not-contiguous.bmp",
       BmpFile{
           .bitCount = 16, .compression = 3, .masks = {0xF00F, 0x00F0, 0}, .pixels = {0, 0, 0, 0}}
           .Write(),
       "the colour mask 0x0000F00F is not contiguous"},
      {"mask-wider-than-pixel.bmp",
       BmpFile{
           .bitCount = 16, .compression = 3, .masks = {0xF0000, 0xF0, 0xF}, .pixels = {0, 0, 0, 0}}
           .Write(),
       "the colour mask 0x000F0000 does not fit in a 16-bit pixel"},
      {"no-palette.bmp", BmpFile{.bitCount = 8, .pixels = {0, 0, 0, 0}, .offBits = 54}.Write(),
       "the palette is empty: the pixel data starts right after the header"},
      {"palette-index-out-of-range.bmp",
       BmpFile{
           .width = 2, .bitCount = 8, .palette = {R, G}, .colorsUsed = 2, .pixels = {1, 2, 0, 0}}
           .Write(),
       "palette index 2 is outside the 2-colour palette"},
      {"rle-index-out-of-range.bmp", Rle8({2, 4, 0, 1}).Write(),
       "palette index 4 is outside the 4-colour palette"},
      {"rle-run-past-row.bmp", Rle8({5, 1, 0, 1}).Write(), RunPastRow},
      {"rle-runs-past-row.bmp", Rle8({3, 1, 2, 1, 0, 1}).Write(), RunPastRow},
      {"rle-literal-past-row.bmp", Rle8({0, 5, 1, 1, 1, 1, 1, 0, 0, 1}).Write(), RunPastRow},
      {"rle-delta-past-row.bmp", Rle8({0, 2, 5, 0, 0, 1}).Write(), DeltaPast},
      {"rle-delta-past-picture.bmp", Rle8({0, 2, 0, 2, 0, 1}).Write(), DeltaPast},
      {"rle-line-past-picture.bmp", Rle8({0, 0, 0, 0, 0, 0, 1, 1, 0, 1}).Write(),
       "the compressed pixel data has more rows than the picture"},
      {"rle-literal-truncated.bmp", Rle8({0, 3, 1, 1}).Write(), InRle},
      {"rle-delta-truncated.bmp", Rle8({0, 2, 1}).Write(), InRle},
      {"rle-without-end.bmp", Rle8({3, 1, 0, 0}).Write(), InRle},
      {"rle4-run-past-row.bmp",
       BmpFile{.width = 3,
               .bitCount = 4,
               .compression = 2,
               .palette = {R, G},
               .colorsUsed = 2,
               .pixels = {9, 0x01, 0, 1}}
           .Write(),
       RunPastRow},
      {"jpeg-truncated-header.jpg", Truncated(jpeg, sof + 4), JpegCut},
      {"jpeg-truncated-data.jpg", Truncated(jpeg, sos + 30), JpegCut},
      {"jpeg-empty.jpg", Bytes{}, "Empty input file"},
      {"jpeg-zero-width.jpg", Patched(jpeg, sof + 7, {0, 0}),
       "Empty JPEG image (DNL not supported)"},
      {"jpeg-bad-precision.jpg", Patched(jpeg, sof + 4, {12}),
       "Unsupported JPEG data precision 12"},
      {"jpeg-no-start-marker.jpg", Patched(jpeg, 0, {0, 0}),
       "Not a JPEG file: starts with 0x00 0x00"},
  };
  for (const FailureCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A case without content only gets a path in the fresh folder, where nothing of that name
    // exists.
    const std::string name =
        c.content ? dir.Write(c.name, *c.content) : (dir.Path() / c.name).string();
    ExpectFailure(Load(name), name, c.reason);
  }
  // Something that is not a regular file is refused at once: a FIFO would block the read.
  const std::string fifo = (dir.Path() / "fifo.bmp").string();
  // Nothing ever writes to this FIFO, so a loader that opened it for plain reading would hang the
  // test instead of failing it.
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  ExpectFailure(Load(fifo), fifo, "not a regular file");
  const std::string folder = (dir.Path() / "folder.jpg").string();
  std::filesystem::create_directory(folder);
  // The folder has a picture's extension, so its name alone does not give it away.
  ExpectFailure(Load(folder), folder, "is a directory, not a file");
  // The name is printed as given, relative or not.
  ExpectFailure(Load("no-such-texture.bmp"), "no-such-texture.bmp", "no such file");
}

// A picture whose buffer cannot be allocated is a load failure, not an error for the caller.
TEST(TextureFailure, BufferBeyondMemoryGivesTheMessage) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the address sanitizer reserves more address space than the limit allows";
#else
  TempDir dir;
  // 8192 x 4096, every pixel set by a run: within the texture budget, and the buffer needs
  // 128 MiB.
  Bytes rows;
  // Each row is 64 runs of 128 pixels, 128 bytes, plus two for the end of the line. The 4096 rows
  // make a file of about half a megabyte, which can still be read under the limit, while its
  // 33554432 pixels at four bytes each need 128 MiB.
  for (int y = 0; y < 4096; ++y) {
    for (int x = 0; x < 8192; x += 128)
      rows.insert(rows.end(), {128, 1});
    rows.insert(rows.end(), {0, 0});
  }
  // The end-of-bitmap code completes the data, leaving memory as the only reason to fail.
  rows.insert(rows.end(), {0, 1});
  const std::string name = dir.Write("large.bmp", Rle8(rows, 8192, 4096).Write());
  rlimit saved{};
  ASSERT_EQ(getrlimit(RLIMIT_AS, &saved), 0);
  std::size_t used = 0;
  // The first number in statm is the process's whole address space in pages, the same quantity
  // RLIMIT_AS limits; the next line turns it into bytes.
  std::ifstream("/proc/self/statm") >> used;
  used *= static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
  rlimit limited = saved;
  // Room for 64 MiB more is enough for the loader's small needs but only half of the buffer. Just
  // the soft limit is lowered, because a process without privileges could not raise the hard one
  // again.
  limited.rlim_cur = used + (std::size_t{64} << 20);
  ASSERT_EQ(setrlimit(RLIMIT_AS, &limited), 0);
  const Texture t = Load(name);
  // The limit is lifted before anything is checked, since the checks and their messages allocate
  // too. No ASSERT may stand between setting and restoring it, or the tests that follow would run
  // short of memory.
  setrlimit(RLIMIT_AS, &saved);
  ExpectFailure(t, name, "not enough memory for a 8192 x 4096 picture");
#endif
}

// Pictures that would take far more than their files hold are refused while only their headers
// are read: beyond the texture budget, or compressed data that sets almost none of its pixels.
// Below those bounds they load.
TEST(TextureFailure, PicturesBeyondWhatTheyHoldAreRefusedBeforeAllocation) {
  TempDir dir;
  // 16384 x 16384 at 32 bits a pixel: a sparse file of 1 GiB, read only as far as its headers.
  const std::string sparse =
      dir.Write("sparse.bmp", BmpFile{.width = 16384, .height = 16384, .bitCount = 32}.Write());
  // Extends the file by 16384 * 16384 * 4 bytes, exactly the pixel data its header promises, so it
  // cannot be refused as cut short. The pixel count equals the largest one supported, which leaves
  // the texture budget as the limit that applies.
  fs::resize_file(sparse, fs::file_size(sparse) + (std::uintmax_t{1} << 30));
  ExpectFailure(Load(sparse), sparse,
                "a 16384 x 16384 picture needs 1024 MiB as a texture, more than the 256 MiB a "
                "texture may take");

  struct RleCase {
    const char* name;
    std::int32_t width, height;
    Bytes data;
    const char* reason; // nullptr: loads
  };
  // The data stops after the last row's end of line, with no end-of-bitmap code. That must load,
  // unlike data that stops while rows are still missing.
  Bytes fullRows; // 1100 x 1000, every pixel set by runs of 100
  for (int y = 0; y < 1000; ++y) {
    for (int x = 0; x < 1100; x += 100)
      fullRows.insert(fullRows.end(), {100, 2});
    fullRows.insert(fullRows.end(), {0, 0});
  }
  // An empty picture of 1024 x 1024 still loads, while 2048 x 2048 without a pixel set does not.
  // The 1100 x 1000 picture has more pixels than the first and loads because its runs set them
  // all, so size alone is no reason to refuse. The 16384 x 16384 case is also beyond the texture
  // budget, yet expects the reason about its data: that check comes first.
  const std::vector<RleCase> cases = {
      {"end-at-once-16384.bmp",
       16384,
       16384,
       {0, 1},
       "the compressed pixel data sets 0 of the 268435456 pixels of a 16384 x 16384 picture, too "
       "few to stand for it"},
      {"end-after-a-run-4096.bmp",
       4096,
       4096,
       {255, 1, 0, 1},
       "the compressed pixel data sets 255 of the 16777216 pixels of a 4096 x 4096 picture, too "
       "few to stand for it"},
      {"lines-only-2048.bmp", 2048, 2048, Bytes(2 * 2048, 0),
       "the compressed pixel data sets 0 of the 4194304 pixels of a 2048 x 2048 picture, too few "
       "to stand for it"},
      {"end-at-once-1024.bmp", 1024, 1024, {0, 1}, nullptr},
      {"every-pixel-set-1100.bmp", 1100, 1000, fullRows, nullptr},
  };
  for (const RleCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string name = dir.Write(c.name, Rle8(c.data, c.width, c.height).Write());
    const Texture t = Load(name);
    // A case with no reason is expected to load, and then only the buffer and the width are looked
    // at.
    if (c.reason) {
      ExpectFailure(t, name, c.reason);
    } else {
      EXPECT_TRUE(t.pixels) << t.errors;
      EXPECT_EQ(t.width, c.width);
    }
  }
}

// With a rendering context current, a side beyond its largest texture is refused.
TEST(TextureFailure, SideBeyondTheContextsTexturesIsRefused) {
  // The form is kept for the whole test, as both the query below and the loader need a current
  // context. Without one the query would leave the size at zero, which the next check catches.
  const auto form = Construct<TestScene>(Application);
  GLint maxSide = 0;
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSide);
  ASSERT_GT(maxSide, 0);
  // The loader has a fixed limit of 32768 a side. One more than the context's size must stay
  // within it, or the picture would be refused for the other reason.
  ASSERT_LT(maxSide, 32768) << "no picture can be wider than this context's textures";
  TempDir dir;
  // A single row keeps the file small. For a limit of 16384 the row has 16385 pixels, 49155 bytes,
  // stored in 49156.
  const std::string name =
      dir.Write("wide.bmp", BmpFile{.width = maxSide + 1,
                                    .pixels = Bytes((std::size_t(maxSide + 1) * 3 + 3) / 4 * 4)}
                                .Write());
  ExpectFailure(Load(name), name,
                "a " + std::to_string(maxSide + 1) + " x 1 picture is larger than the " +
                    std::to_string(maxSide) +
                    " pixels a side that this OpenGL can hold in a "
                    "texture");
  // A side of exactly the limit must load, which pins the comparison to larger than and not to at
  // least.
  const std::string fits = dir.Write(
      "fits.bmp",
      BmpFile{.width = maxSide, .pixels = Bytes((std::size_t(maxSide) * 3 + 3) / 4 * 4)}.Write());
  EXPECT_TRUE(Load(fits).pixels);
}

// The mipmap builder the demo uploads its textures with: every level on a current context, no
// effect (and no crash) without one.
TEST(TextureMipmaps, AreBuiltOnTheCurrentContextOnly) {
  auto form = ShowForm();
  GLuint texture = 0;
  glGenTextures(1, &texture);
  glBindTexture(GL_TEXTURE_2D, texture);
  // Two equal rows of four pixels. On a little-endian machine 0xFF0000FF lies in memory as FF 00
  // 00 FF, which GL_RGBA with unsigned bytes reads as opaque red.
  const std::uint32_t pixels[4 * 2] = {0xFF0000FF, 0xFF00FF00, 0xFFFF0000, 0xFFFFFFFF,
                                       0xFF0000FF, 0xFF00FF00, 0xFFFF0000, 0xFFFFFFFF};
  // Zero means success, as with the GLU function of the same purpose. The level read next is the
  // last of the chain, so its width shows that the whole chain was built.
  EXPECT_EQ(GuardedBuild2DMipmaps(GL_TEXTURE_2D, 3, 4, 2, GL_RGBA, GL_UNSIGNED_BYTE, pixels), 0);
  GLint width = 0;
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 2, GL_TEXTURE_WIDTH, &width);
  EXPECT_EQ(width, 1); // 4x2, 2x1, 1x1
  // Deleted while the context is still current, because the next step releases it and GL calls
  // need one.
  glDeleteTextures(1, &texture);

  ASSERT_TRUE(wglMakeCurrent(nullptr, nullptr));
  // The same arguments that succeeded above must now give the error, so the missing context is the
  // only cause.
  EXPECT_EQ(GuardedBuild2DMipmaps(GL_TEXTURE_2D, 3, 4, 2, GL_RGBA, GL_UNSIGNED_BYTE, pixels),
            GLU_INVALID_OPERATION);
  // Makes the form's own context current again before the form is destroyed at the end of the
  // test.
  ASSERT_TRUE(wglMakeCurrent(form->FDC, form->FRC));
}

} // namespace
