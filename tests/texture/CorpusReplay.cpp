// Feeds every file of the given directories through both picture decoders, as the fuzz targets
// do, so that the committed corpus is checked in every build, and checks that reading the file
// from disk (the loader's own path) gives what decoding it in memory gives. Fails when a
// directory is empty or the two paths differ.
#include "FuzzDecode.h"

#include <optional>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <vector>

namespace {

// The pixels a load gives, or nothing when it fails; an empty vector for a picture too large to
// fill here.
template <class Picture, class Load> std::optional<std::vector<DWORD>> Decode(Load load) {
  Picture picture;
  try {
    load(picture);
    const auto count = static_cast<std::size_t>(picture.Width()) * picture.Height();
    if (count > FuzzMaxPixels) return std::vector<DWORD>{};
    std::vector<DWORD> pixels(count);
    picture.Draw({pixels.data(), picture.Width(), picture.Height()});
    return pixels;
  } catch (const Exception&) {
    return std::nullopt;
  }
}

template <class Picture>
bool FileMatchesMemory(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
  return Decode<Picture>([&](Picture& p) { p.LoadFromFile(path.string()); }) ==
         Decode<Picture>([&](Picture& p) { p.LoadFromMemory(bytes.data(), bytes.size()); });
}

} // namespace

int main(int argc, char** argv) {
  int status = argc > 1 ? 0 : 1;
  for (int i = 1; i < argc; ++i) {
    int files = 0, bitmaps = 0, jpegs = 0;
    for (const auto& entry : std::filesystem::directory_iterator(argv[i])) {
      if (!entry.is_regular_file()) continue;
      std::ifstream in(entry.path(), std::ios::binary);
      const std::vector<std::uint8_t> bytes(std::istreambuf_iterator<char>(in), {});
      bitmaps += DecodeForFuzzing<TBitmap>(bytes.data(), bytes.size());
      jpegs += DecodeForFuzzing<TJPEGImage>(bytes.data(), bytes.size());
      if (!FileMatchesMemory<TBitmap>(entry.path(), bytes) ||
          !FileMatchesMemory<TJPEGImage>(entry.path(), bytes)) {
        std::cout << entry.path().string() << ": the file and memory paths differ\n";
        status = 1;
      }
      ++files;
    }
    std::cout << argv[i] << ": " << files << " files, " << bitmaps << " decoded as bitmaps, "
              << jpegs << " as JPEG\n";
    if (files == 0) status = 1;
  }
  return status;
}
