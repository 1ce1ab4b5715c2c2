// Pixel figures of screenshots, for the end-to-end scripts and the lit-text test.
//
//   e2e-pixels stats FILE.ppm          one line of key=value figures (see Stats below)
//   e2e-pixels diff A.ppm B.ppm        the number of pixels that differ
//   e2e-pixels text-stats FILE.ppm     lit pixels, their mean brightness (0 to 765), and
//                                      slivers: pixels darker than half of both neighbours on a
//                                      line through them, between two lit ones (seams)
//   e2e-pixels text-diff A.ppm B.ppm   pixels whose largest channel difference exceeds 8, 32
//                                      and 64 levels, and the mean difference over lit pixels
//                                      (for comparing two builds of the outline lists)
//
// Reads binary PPM (P6, maxval 255), as ImageMagick's import writes it. Every header field and
// the pixel count are checked against the file before use; a bad file gives a message and exit 2.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

struct Image {
  long width = 0;
  long height = 0;
  std::vector<std::uint8_t> rgb; // width * height * 3 bytes, top row first

  // r + g + b of the pixel at column x, row y.
  int Brightness(long x, long y) const {
    const std::uint8_t* p = &rgb[static_cast<std::size_t>(y * width + x) * 3];
    return p[0] + p[1] + p[2];
  }
};

class HeaderReader {
public:
  explicit HeaderReader(const std::string& data) : data_(data) {}

  // The next whitespace-separated decimal field, skipping comments; nothing on any fault.
  std::optional<long> Number() {
    SkipSpaceAndComments();
    long value = 0;
    std::size_t digits = 0;
    while (pos_ < data_.size() && data_[pos_] >= '0' && data_[pos_] <= '9') {
      if (value > 100000000) return std::nullopt;
      value = value * 10 + (data_[pos_] - '0');
      ++pos_;
      ++digits;
    }
    if (digits == 0) return std::nullopt;
    return value;
  }

  // The one whitespace byte that ends the header; the offset of the pixels after it.
  std::optional<std::size_t> PixelOffset() {
    if (pos_ >= data_.size()) return std::nullopt;
    const char c = data_[pos_];
    if (c != ' ' && c != '\n' && c != '\r' && c != '\t') return std::nullopt;
    return pos_ + 1;
  }

  bool Magic() {
    if (data_.compare(0, 2, "P6") != 0) return false;
    pos_ = 2;
    return true;
  }

private:
  void SkipSpaceAndComments() {
    while (pos_ < data_.size()) {
      const char c = data_[pos_];
      if (c == '#') {
        while (pos_ < data_.size() && data_[pos_] != '\n')
          ++pos_;
      } else if (c == ' ' || c == '\n' || c == '\r' || c == '\t') {
        ++pos_;
      } else {
        return;
      }
    }
  }

  const std::string& data_;
  std::size_t pos_ = 0;
};

std::optional<Image> ReadPpm(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    std::fprintf(stderr, "e2e-pixels: cannot open %s\n", path.c_str());
    return std::nullopt;
  }
  const std::string data((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  HeaderReader header(data);
  if (!header.Magic()) {
    std::fprintf(stderr, "e2e-pixels: %s is not a binary PPM (P6)\n", path.c_str());
    return std::nullopt;
  }
  const auto width = header.Number();
  const auto height = header.Number();
  const auto maxval = header.Number();
  const auto offset = header.PixelOffset();
  if (!width || !height || !maxval || !offset || *width <= 0 || *height <= 0 || *width > 65536 ||
      *height > 65536) {
    std::fprintf(stderr, "e2e-pixels: %s has a bad PPM header\n", path.c_str());
    return std::nullopt;
  }
  if (*maxval != 255) {
    std::fprintf(stderr, "e2e-pixels: %s has maxval %ld, only 255 is read\n", path.c_str(),
                 *maxval);
    return std::nullopt;
  }
  const std::size_t bytes =
      static_cast<std::size_t>(*width) * static_cast<std::size_t>(*height) * 3;
  if (*offset > data.size() || data.size() - *offset < bytes) {
    std::fprintf(stderr, "e2e-pixels: %s is cut short\n", path.c_str());
    return std::nullopt;
  }
  Image image;
  image.width = *width;
  image.height = *height;
  image.rgb.assign(data.begin() + static_cast<std::ptrdiff_t>(*offset),
                   data.begin() + static_cast<std::ptrdiff_t>(*offset + bytes));
  return image;
}

// Counts of pixel classes. Thresholds leave room for lighting: lit text is never darker than
// the ambient half of its colour, and the black background stays below 'lit'.
struct Stats {
  long neutral = 0;       // grey to white: all channels at least 90, within 40 of each other
  long yellow = 0;        // red and green at least 100, blue at most 80
  long green = 0;         // green at least 100, red and blue at most 80
  long red = 0;           // red at least 100, green and blue at most 80
  long blue = 0;          // blue at least 100, red and green at most 80
  long bright = 0;        // some channel at least 200
  long lit = 0;           // some channel at least 40: anything but the background
  double mean = 0;        // mean of (r + g + b) / 3 over the whole picture
  double tint = 0;        // mean of the smallest channel over the four colour classes: rises as
                          // saturated colours wash out towards white
  long neutralHeight = 0; // rows from the first to the last that hold a neutral pixel
};

Stats Measure(const Image& image) {
  Stats s;
  double sum = 0, tintSum = 0;
  long saturated = 0, firstNeutralRow = -1, lastNeutralRow = -1;
  for (std::size_t i = 0; i + 2 < image.rgb.size(); i += 3) {
    const int r = image.rgb[i], g = image.rgb[i + 1], b = image.rgb[i + 2];
    const int lo = std::min({r, g, b}), hi = std::max({r, g, b});
    sum += (r + g + b) / 3.0;
    const bool yellow = r >= 100 && g >= 100 && b <= 80;
    const bool green = g >= 100 && r <= 80 && b <= 80;
    const bool red = r >= 100 && g <= 80 && b <= 80;
    const bool blue = b >= 100 && r <= 80 && g <= 80;
    s.yellow += yellow;
    s.green += green;
    s.red += red;
    s.blue += blue;
    if (yellow || green || red || blue) {
      ++saturated;
      tintSum += lo;
    }
    if (lo >= 90 && hi - lo <= 40) {
      ++s.neutral;
      const long row = static_cast<long>(i / 3) / image.width;
      if (firstNeutralRow < 0) firstNeutralRow = row;
      lastNeutralRow = row;
    }
    if (hi >= 200) ++s.bright;
    if (hi >= 40) ++s.lit;
  }
  const double pixels = static_cast<double>(image.width) * static_cast<double>(image.height);
  s.mean = sum / pixels;
  s.tint = saturated ? tintSum / static_cast<double>(saturated) : 0;
  s.neutralHeight = firstNeutralRow < 0 ? 0 : lastNeutralRow - firstNeutralRow + 1;
  return s;
}

int PrintStats(const std::string& path) {
  const auto image = ReadPpm(path);
  if (!image) return 2;
  const Stats s = Measure(*image);
  std::printf("width=%ld height=%ld mean=%.2f neutral=%ld yellow=%ld green=%ld red=%ld blue=%ld "
              "bright=%ld lit=%ld tint=%.2f neutral_height=%ld\n",
              image->width, image->height, s.mean, s.neutral, s.yellow, s.green, s.red, s.blue,
              s.bright, s.lit, s.tint, s.neutralHeight);
  return 0;
}

// Two pictures of the same size, or a message.
std::optional<std::pair<Image, Image>> ReadPair(const std::string& pathA,
                                                const std::string& pathB) {
  auto a = ReadPpm(pathA);
  auto b = ReadPpm(pathB);
  if (!a || !b) return std::nullopt;
  if (a->width != b->width || a->height != b->height) {
    std::fprintf(stderr, "e2e-pixels: sizes differ: %ldx%ld and %ldx%ld\n", a->width, a->height,
                 b->width, b->height);
    return std::nullopt;
  }
  return std::pair{std::move(*a), std::move(*b)};
}

int PrintDiff(const std::string& pathA, const std::string& pathB) {
  const auto pair = ReadPair(pathA, pathB);
  if (!pair) return 2;
  const auto& [a, b] = *pair;
  long differing = 0;
  for (std::size_t i = 0; i + 2 < a.rgb.size(); i += 3) {
    if (a.rgb[i] != b.rgb[i] || a.rgb[i + 1] != b.rgb[i + 1] || a.rgb[i + 2] != b.rgb[i + 2])
      ++differing;
  }
  std::printf("%ld\n", differing);
  return 0;
}

// Lit text on the black background: a pixel of this brightness (r + g + b) or more.
constexpr int kLitText = 3 * 40;

// Pixels darker than half of both neighbours on a horizontal or vertical line through them,
// the neighbours lit: the seams where strips of a text's walls meet.
long Slivers(const Image& image) {
  long count = 0;
  const auto dark = [](int v, int a, int b) {
    return a >= kLitText && b >= kLitText && 2 * v < std::min(a, b);
  };
  for (long y = 1; y + 1 < image.height; ++y)
    for (long x = 1; x + 1 < image.width; ++x) {
      const int v = image.Brightness(x, y);
      if (dark(v, image.Brightness(x - 1, y), image.Brightness(x + 1, y)) ||
          dark(v, image.Brightness(x, y - 1), image.Brightness(x, y + 1)))
        ++count;
    }
  return count;
}

int PrintTextStats(const std::string& path) {
  const auto image = ReadPpm(path);
  if (!image) return 2;
  long lit = 0;
  double sum = 0;
  for (long y = 0; y < image->height; ++y)
    for (long x = 0; x < image->width; ++x)
      if (const int v = image->Brightness(x, y); v >= kLitText) ++lit, sum += v;
  std::printf("lit=%ld mean=%.1f slivers=%ld\n", lit, lit ? sum / static_cast<double>(lit) : 0.0,
              Slivers(*image));
  return 0;
}

int PrintTextDiff(const std::string& pathA, const std::string& pathB) {
  const auto pair = ReadPair(pathA, pathB);
  if (!pair) return 2;
  const auto& [a, b] = *pair;
  long over8 = 0, over32 = 0, over64 = 0, lit = 0;
  double sum = 0;
  for (std::size_t i = 0; i + 2 < a.rgb.size(); i += 3) {
    int d = 0;
    for (std::size_t k = 0; k < 3; ++k)
      d = std::max(d, std::abs(int(a.rgb[i + k]) - int(b.rgb[i + k])));
    over8 += d > 8, over32 += d > 32, over64 += d > 64;
    if (a.rgb[i] + a.rgb[i + 1] + a.rgb[i + 2] >= kLitText ||
        b.rgb[i] + b.rgb[i + 1] + b.rgb[i + 2] >= kLitText) {
      ++lit;
      sum += d;
    }
  }
  std::printf("over8=%ld over32=%ld over64=%ld lit=%ld mean_lit=%.2f\n", over8, over32, over64, lit,
              lit ? sum / static_cast<double>(lit) : 0.0);
  return 0;
}

} // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() == 2 && args[0] == "stats") return PrintStats(args[1]);
  if (args.size() == 3 && args[0] == "diff") return PrintDiff(args[1], args[2]);
  if (args.size() == 2 && args[0] == "text-stats") return PrintTextStats(args[1]);
  if (args.size() == 3 && args[0] == "text-diff") return PrintTextDiff(args[1], args[2]);
  std::fprintf(stderr, "usage: e2e-pixels stats|text-stats FILE.ppm | "
                       "e2e-pixels diff|text-diff A.ppm B.ppm\n");
  return 2;
}
