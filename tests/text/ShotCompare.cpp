// Figures of screenshots of lit text, for comparing two builds of the outline lists.
//
//   text-shot-compare stats A.ppm          lit pixels, their mean brightness (0 to 765), and
//                                          slivers: pixels darker than half of both neighbours
//                                          on a line through them, between two lit ones (seams)
//   text-shot-compare diff A.ppm B.ppm     pixels whose largest channel difference exceeds 8, 32
//                                          and 64 levels, and the mean difference over lit pixels
//
// Reads binary PPM (P6, maxval 255); a file that is not one gives a message and exit 2.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Image {
  int width = 0, height = 0;
  std::vector<unsigned char> rgb;
  int Brightness(int x, int y) const {
    const unsigned char* p = &rgb[(static_cast<std::size_t>(y) * width + x) * 3];
    return p[0] + p[1] + p[2];
  }
};

std::optional<Image> Read(const char* path) {
  std::ifstream in(path, std::ios::binary);
  std::string magic;
  Image image;
  int maxval = 0;
  if (!(in >> magic >> image.width >> image.height >> maxval) || magic != "P6" || maxval != 255 ||
      image.width <= 0 || image.height <= 0 || image.width > 20000 || image.height > 20000)
    return std::nullopt;
  in.get();
  image.rgb.resize(static_cast<std::size_t>(image.width) * image.height * 3);
  if (!in.read(reinterpret_cast<char*>(image.rgb.data()),
               static_cast<std::streamsize>(image.rgb.size())))
    return std::nullopt;
  return image;
}

constexpr int kLit = 3 * 40; // brightness of a lit pixel, the background being black

long Slivers(const Image& image) {
  long count = 0;
  const auto dark = [&](int v, int a, int b) {
    return a >= kLit && b >= kLit && 2 * v < std::min(a, b);
  };
  for (int y = 1; y + 1 < image.height; ++y)
    for (int x = 1; x + 1 < image.width; ++x) {
      const int v = image.Brightness(x, y);
      if (dark(v, image.Brightness(x - 1, y), image.Brightness(x + 1, y)) ||
          dark(v, image.Brightness(x, y - 1), image.Brightness(x, y + 1)))
        ++count;
    }
  return count;
}

void Diff(const Image& a, const Image& b) {
  long over8 = 0, over32 = 0, over64 = 0, lit = 0;
  double sum = 0;
  for (std::size_t i = 0; i < a.rgb.size(); i += 3) {
    int d = 0;
    for (int k = 0; k < 3; ++k)
      d = std::max(d, std::abs(int(a.rgb[i + k]) - int(b.rgb[i + k])));
    over8 += d > 8, over32 += d > 32, over64 += d > 64;
    if (a.rgb[i] + a.rgb[i + 1] + a.rgb[i + 2] >= kLit ||
        b.rgb[i] + b.rgb[i + 1] + b.rgb[i + 2] >= kLit) {
      ++lit;
      sum += d;
    }
  }
  std::printf("over8=%ld over32=%ld over64=%ld lit=%ld mean_lit=%.2f\n", over8, over32, over64, lit,
              lit ? sum / lit : 0.0);
}

} // namespace

int main(int argc, char** argv) {
  const std::string command = argc > 1 ? argv[1] : "";
  if (!((command == "stats" && argc == 3) || (command == "diff" && argc == 4))) {
    std::fprintf(stderr, "usage: text-shot-compare stats A.ppm | diff A.ppm B.ppm\n");
    return 2;
  }
  std::vector<Image> images;
  for (int i = 2; i < argc; ++i) {
    auto image = Read(argv[i]);
    if (!image) {
      std::fprintf(stderr, "text-shot-compare: %s is not a binary PPM of 8-bit channels\n",
                   argv[i]);
      return 2;
    }
    images.push_back(std::move(*image));
  }
  if (command == "stats") {
    const Image& image = images[0];
    long lit = 0;
    double sum = 0;
    for (int y = 0; y < image.height; ++y)
      for (int x = 0; x < image.width; ++x)
        if (const int v = image.Brightness(x, y); v >= kLit) ++lit, sum += v;
    std::printf("lit=%ld mean=%.1f slivers=%ld\n", lit, lit ? sum / lit : 0.0, Slivers(image));
    return 0;
  }
  if (images[0].width != images[1].width || images[0].height != images[1].height) {
    std::fprintf(stderr, "text-shot-compare: the pictures differ in size\n");
    return 2;
  }
  Diff(images[0], images[1]);
  return 0;
}
